// The program as built, with one addition for the signal tests: once its window shows it says
// "shown" on stdout and, when VORLIX_TEST_ERASE is set, presses Erase Checked Regions.

#include "app/VorlixMain.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

void WhenShown() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() != "Form1" || !widget->isVisible())
            continue;
        std::puts("shown");
        std::fflush(stdout);
        auto *erase = widget->findChild<QPushButton *>("butErase");
        if (erase != nullptr && std::getenv("VORLIX_TEST_ERASE") != nullptr)
            erase->click();
        return;
    }
    QTimer::singleShot(10, WhenShown);
}

// Runs in the program's own QApplication constructor.
void ScheduleWhenShown() { QTimer::singleShot(0, WhenShown); }
Q_COREAPP_STARTUP_FUNCTION(ScheduleWhenShown)

} // namespace

int main(int argc, char **argv) { return VorlixMain(argc, argv); }
