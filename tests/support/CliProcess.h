#pragma once

// Runs the built vorlix-cli as a process of its own, in this process's environment (where the
// simulator's settings are) plus the given variables, and collects what it printed.

#include <QProcess>

#include <string>
#include <utility>
#include <vector>

using TEnvironment = std::vector<std::pair<std::string, std::string>>;

struct TCliResult {
    int ExitCode = -1; // -1 when it did not end normally
    std::string Out;
    std::string Err;
};

// The lines of what a program printed.
std::vector<std::string> OutputLines(const std::string &text);

// The program is named by the VORLIX_CLI definition of the test target.
TCliResult RunCli(const std::vector<std::string> &arguments, const TEnvironment &environment = {});

// For a test that acts while the program runs: start it, wait for a line, signal it.
class TCliProcess {
public:
    TCliProcess(const std::vector<std::string> &arguments, const TEnvironment &environment = {});
    // True once stdout holds text; false when the program ended or a minute passed first.
    bool WaitForOutput(const std::string &text);
    void Terminate() { process_.terminate(); }
    void Interrupt();
    TCliResult Finish();

private:
    QProcess process_;
    std::string out_;
};
