/*
 * Starts a built program headless and uses the simulator's call log to tell whether it started.
 * Once any GenericVendorRead call is logged, the run counts as started and the program is killed.
 * If it exits first, its exit code is kept when it ended normally. Standard error is collected
 * either way.
 */
#include "tests/support/ProgramProcess.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>

namespace {

// The whole wait is capped at 30 seconds, checked every 20 ms.
constexpr int StartTimeoutMs = 30000;
constexpr int PollIntervalMs = 20;

// Start-up ends with the identity: the mode byte is read after the serial number.
bool IdentityRead(const TSimulatedDevice &sim) {
    const std::vector<std::string> calls = sim.CallNames();
    // rfind at position 0 tests for a prefix, and the trailing space keeps longer call names from
    // matching.
    return std::any_of(calls.begin(), calls.end(),
                       [](const std::string &call) { return call.rfind("GenericVendorRead ", 0) == 0; });
}

} // namespace

TProgramStart StartProgram(const std::string &program, const std::string &workingDirectory,
                           const std::string &libraryPath, const TSimulatedDevice &sim) {
    QProcess process;
    // The simulator's settings are in this process's environment.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // Removing it when empty keeps an inherited path from supplying a library the test did not
    // name.
    if (libraryPath.empty())
        environment.remove("LD_LIBRARY_PATH");
    else
        environment.insert("LD_LIBRARY_PATH", QString::fromStdString(libraryPath));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QString::fromStdString(workingDirectory));
    process.start(QString::fromStdString(program), {});

    TProgramStart outcome;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < StartTimeoutMs) {
        // A program that ends by itself leaves the loop with Started still false.
        if (process.waitForFinished(PollIntervalMs))
            break;
        if (IdentityRead(sim)) {
            outcome.Started = true;
            process.kill();
            process.waitForFinished(StartTimeoutMs);
            break;
        }
    }
    // Still running at the limit without any read: it is killed, and ExitCode stays -1.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(StartTimeoutMs);
    } else if (!outcome.Started && process.exitStatus() == QProcess::NormalExit) {
        outcome.ExitCode = process.exitCode();
    }
    outcome.StderrText = process.readAllStandardError().toStdString();
    return outcome;
}
