#pragma once

#include "cli/StopSignal.h"

// The exit statuses of vorlix-cli.
constexpr int ExitDone = 0;      // done, and everything written was verified
constexpr int ExitFailed = 1;    // an erase, verify, dump, backup or restore failure; a file or stdout not written
constexpr int ExitUsage = 2;     // bad arguments, or a request refused before anything was done
constexpr int ExitDetection = 3; // no device, too many, or another detection error
constexpr int ExitBinding = 4;   // the vendor library could not be bound
// Stopped by a signal at a pass boundary: 128 + the signal's number, as a shell reports a
// process ended by it and as the window exits (130 SIGINT, 143 SIGTERM, 129 SIGHUP).
constexpr int SignalExitStatusBase = 128;

// The status of a command that stopped at a pass boundary: the signal's, or ExitFailed when
// the stop came from a failed stdout.
inline int StoppedExitStatus() {
    return StopSignalNumber() != 0 ? SignalExitStatusBase + StopSignalNumber() : ExitFailed;
}
