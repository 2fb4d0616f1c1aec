#pragma once

// One erase or restore on the held device, from the identity lines to the report.

#include "ConsolePanes.h"
#include "EraseCommand.h"
#include "ErasureReport.h"
#include "HeldDevice.h"

#include <functional>
#include <string>

struct TDeviceRun {
    std::string SerialText; // as the device had it before
    std::string Result;     // "erased" / "restored", "failed", "stopped"
    std::string FailureLine;
    int ExitStatus = 0;
};

// Runs command (which works through the panes and may fail before writing, with its own
// line in failureLine) and writes the report to reportPath when one is asked for.
// doneResult is the result of a command that completed.
using TDeviceCommand = std::function<TEraseOutcome(TConsolePanes &panes, TErasureReport &report,
                                                   std::string &failureLine)>;
TDeviceRun RunOnDevice(THeldDevice &device, const char *commandName,
                       const char *doneResult, const TRegionSet &regions, int passCount,
                       const std::string &reportPath, const TDeviceCommand &command);
