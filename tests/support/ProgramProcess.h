#pragma once

// Runs a built vorlix as its own process, headless (offscreen platform), and tells how far it
// got: whether it bound a simulated libdavlux.so and started on its device, or how it ended.

#include "tests/support/SimulatedDevice.h"

#include <string>

struct TProgramStart {
    // The program read the device's identity through the simulated library: it bound the
    // library and started. It is then stopped.
    bool Started = false;
    // How it ended by itself, when it did not start.
    int ExitCode = -1;
    std::string StderrText;
};

// Starts `program` in `workingDirectory` with LD_LIBRARY_PATH set to `libraryPath` (removed
// when empty) on the device `sim` stands for, and waits until it starts or ends.
TProgramStart StartProgram(const std::string &program, const std::string &workingDirectory,
                           const std::string &libraryPath, const TSimulatedDevice &sim);
