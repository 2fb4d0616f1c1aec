#pragma once

// vorlix-cli.exe started by a test as a process of its own, its stdout and stderr going to files
// in a folder, read once it ended (or while it runs).

#include <windows.h>

#include <string>
#include <vector>

struct TResult {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

std::wstring Wide(const std::string &utf8);
std::string ReadFileBytes(const std::string &path);
// The lines of what a program printed, each without its CR LF or LF.
std::vector<std::string> OutputLines(const std::string &text);

class TCliRun {
public:
    // Starts program with arguments, its output going to stdout.txt and stderr.txt in folder;
    // without stdout it starts with no standard output handle at all.
    TCliRun(const std::string &program, const std::string &folder, const std::vector<std::string> &arguments,
            DWORD flags = 0, bool withoutStdout = false);
    ~TCliRun();
    TCliRun(const TCliRun &) = delete;
    TCliRun &operator=(const TCliRun &) = delete;

    DWORD ProcessId() const { return process_.dwProcessId; }
    std::string OutSoFar() const { return ReadFileBytes(outPath_); }
    // True once stdout holds text; false when the program ended or a minute passed first.
    bool WaitForOutput(const std::string &text) const;
    // Waits up to two minutes for the end; ExitCode stays -1 if it did not come or the program
    // did not start (Err then says why).
    TResult Finish();

private:
    std::string outPath_;
    std::string errPath_;
    HANDLE out_ = INVALID_HANDLE_VALUE;
    HANDLE err_ = INVALID_HANDLE_VALUE;
    PROCESS_INFORMATION process_{};
    std::string startError_; // why the program did not start, in place of its stderr
};
