/*
 * Builds the measured window: a simulated device, then the real form over that device's library
 * and a device record, shown and painted.
 */
#include "bench/eeprom/BenchWindow.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <stdexcept>

TBenchWindow::TBenchWindow(bool debugMode, const TSettings &settings)
    : Sim(std::make_unique<TSimDevice>(KnownImage(0xC2), settings)) {
    if (!Sim->SetupError().empty())
        throw std::runtime_error(Sim->SetupError());
    Form1 = std::make_unique<TForm1>(Sim->Library, Data, debugMode);
    if (!Form1->FormCreate())
        throw std::runtime_error("the window found no device");
    Form1->show();
    Paint();
    // Calls made while starting and painting are dropped, so each figure sees only its own calls.
    Sim->ForgetCalls();
}

void TBenchWindow::ClickAndPaint(const char *buttonName) {
    Form1->findChild<QPushButton *>(buttonName)->click();
    Paint();
}

void TBenchWindow::Paint() {
    QApplication::processEvents();
    Form1->repaint();
}

QPlainTextEdit *TBenchWindow::DebugPane() const { return Form1->findChild<QPlainTextEdit *>("memoDebug"); }

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
