#pragma once

// vorlix-cli started with fork and exec, for the cases that need the system around it: a limit
// set in the child before exec (a file size, another user), a stdout that is a file or a pipe
// whose reader goes away, environment values that are raw bytes, arguments byte for byte.

#include "tests/support/CliProcess.h"

#include <functional>
#include <string>
#include <vector>

struct TChildSetup {
    // Runs in the child just before exec; it reports a failure by exiting with status 127.
    std::function<void()> BeforeExec;
    // stdout goes to this file (opened for writing) instead of a pipe, e.g. "/dev/full".
    std::string StdoutFile;
};

TCliResult RunCliChild(const std::vector<std::string> &arguments, const TEnvironment &environment = {},
                       const TChildSetup &setup = {});

// A running child whose stdout the test reads line by line and may close while it runs.
class TChildCli {
public:
    TChildCli(const std::vector<std::string> &arguments, const TEnvironment &environment = {});
    ~TChildCli();
    TChildCli(const TChildCli &) = delete;
    TChildCli &operator=(const TChildCli &) = delete;

    // True once stdout held text; false when it ended or a minute passed first.
    bool WaitForOutput(const std::string &text);
    // The reading end of stdout goes away, as when `| head` has read its lines.
    void CloseOutput();
    void Signal(int number);
    // Waits for the end; Out holds what was read before CloseOutput.
    TCliResult Finish();

private:
    int pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string outText_;
};

// The uid and gid of the user "nobody"; false when there is none.
bool NobodyIds(unsigned &uid, unsigned &gid);
