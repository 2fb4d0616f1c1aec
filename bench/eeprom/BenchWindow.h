#pragma once

// The real window over a fresh simulated device, shown and painted, for the figures below.

#include "app/MainUnit.h"
#include "bench/support/Median.h"
#include "tests/eeprom/SimDevice.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using TSettings = std::vector<std::pair<std::string, std::string>>;

class TBenchWindow {
public:
    TBenchWindow(bool debugMode, const TSettings &settings = {});

    // Clicks the button and waits until what it appended is painted.
    void ClickAndPaint(const char *buttonName);
    // Handles pending events and paints the whole window now.
    void Paint();

    QPlainTextEdit *DebugPane() const;
    TForm1 &Form() { return *Form1; }
    TSimDevice &Device() { return *Sim; }

private:
    std::unique_ptr<TSimDevice> Sim;
    TDeviceData Data;
    std::unique_ptr<TForm1> Form1;
};

// Seconds since an arbitrary start, from a monotonic clock.
double Now();
