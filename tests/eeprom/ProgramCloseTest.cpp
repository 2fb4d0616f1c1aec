// The whole program closed while an erase runs: the erase stops at its next pass boundary, the
// event loop ends, the library is freed and the program returns normally, with nothing written
// after the stop.

#include "app/VorlixMain.h"
#include "tests/eeprom/SimDevice.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

bool DriveTheWindow = false;

QWidget *MainWindow() {
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == "Form1" && widget->isVisible())
            return widget;
    return nullptr;
}

// Once the window is up: queue a click on Close, then start the erase, so the close arrives
// while the erase processes events after its first pass.
void EraseThenCloseWhenShown() {
    QWidget *window = MainWindow();
    if (window == nullptr) {
        QTimer::singleShot(10, EraseThenCloseWhenShown);
        return;
    }
    auto *closeButton = window->findChild<QPushButton *>("butClose");
    auto *eraseButton = window->findChild<QPushButton *>("butErase");
    if (closeButton == nullptr || eraseButton == nullptr) {
        QApplication::exit(99);
        return;
    }
    QMetaObject::invokeMethod(closeButton, "click", Qt::QueuedConnection);
    eraseButton->click();
}

// Runs in the program's own QApplication constructor.
void ScheduleDriving() {
    if (DriveTheWindow)
        QTimer::singleShot(0, EraseThenCloseWhenShown);
}
Q_COREAPP_STARTUP_FUNCTION(ScheduleDriving)

TEST(ProgramCloseTest, CloseDuringEraseStopsWritingAndExitsCleanly) {
    const TImage initial = KnownImage(0xC2);
    TSimDevice sim(initial);
    ASSERT_EQ(sim.SetupError(), "");
    sim.Library.Unbind();

    DriveTheWindow = true;
    char name[] = "vorlix";
    char platform[] = "-platform";
    char offscreen[] = "offscreen";
    char *argv[] = {name, platform, offscreen, nullptr};
    EXPECT_EQ(VorlixMain(3, argv), 0);

    // The last call the program made is the first pass over the bulk area.
    const std::vector<std::string> calls = sim.CallLog();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().rfind("GenericVendorWrite 0 162 8 0 7656 ", 0), 0u);
    EXPECT_EQ(sim.Writes().size(), 1u);
    const TImage image = sim.Image();
    EXPECT_EQ(image[0], 0xC2);
    EXPECT_TRUE(std::equal(image.begin() + 7664, image.end(), initial.begin() + 7664));
}

} // namespace
