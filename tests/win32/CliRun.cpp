/*
 * Runs a command-line program as a child process with its stdout and stderr sent to stdout.txt and
 * stderr.txt in a given folder, then reads those files back. The constructor builds a quoted
 * UTF-16 command line and starts the process, WaitForOutput polls for text while it runs, and
 * Finish waits for exit and collects the exit code and both files. A start failure is kept as text
 * and returned as Err in place of stderr. The destructor ends a child that is still running and
 * closes every handle.
 */
#include "tests/win32/CliRun.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

std::wstring Wide(const std::string &utf8) {
    // The first call, with a null buffer, returns the needed length; the second fills the string.
    // Empty input gives an empty result.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

std::string ReadFileBytes(const std::string &path) {
    // Opened through the wide path so folders with non-ASCII names work; a file that cannot be
    // opened reads as an empty string.
    std::ifstream file(Wide(path).c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> OutputLines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        // Strips the CR of CRLF endings, so "Done.\r\n" yields "Done.".
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

TCliRun::TCliRun(const std::string &program, const std::string &folder, const std::vector<std::string> &arguments,
                 DWORD flags, bool withoutStdout)
    : outPath_(folder + "\\stdout.txt"), errPath_(folder + "\\stderr.txt") {
    // Program and arguments are each wrapped in double quotes, so an argument with spaces stays
    // one argument.
    std::wstring commandLine = L"\"" + Wide(program) + L"\"";
    for (const std::string &argument : arguments)
        commandLine += L" \"" + Wide(argument) + L"\"";
    // Inheritable handles, together with bInheritHandle TRUE in CreateProcessW, let the child
    // write to both files.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    // Shared read and write access lets the test read stdout.txt while the child is still writing
    // it.
    out_ = CreateFileW(Wide(outPath_).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       CREATE_ALWAYS, 0, nullptr);
    err_ = CreateFileW(Wide(errPath_).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    // withoutStdout starts the child with no standard output handle at all.
    startup.hStdOutput = withoutStdout ? nullptr : out_;
    startup.hStdError = err_;
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup,
                        &process_)) {
        startError_ = "the test could not start " + program + ": CreateProcessW failed with error " +
                      std::to_string(GetLastError()) + (out_ == INVALID_HANDLE_VALUE ? " (no stdout.txt)" : "") +
                      (err_ == INVALID_HANDLE_VALUE ? " (no stderr.txt)" : "");
        // Zeroed so the destructor, WaitForOutput and Finish all see no process.
        process_ = {};
    }
}

TCliRun::~TCliRun() {
    if (process_.hProcess != nullptr) {
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(process_.hProcess, 99);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    CloseHandle(out_);
    CloseHandle(err_);
}

bool TCliRun::WaitForOutput(const std::string &text) const {
    // Polls in 20 ms steps for about a minute.
    for (int waited = 0; waited < 60000; waited += 20) {
        if (OutSoFar().find(text) != std::string::npos)
            return true;
        // With no process, or once it has exited, a final check catches output written just before
        // exit.
        if (process_.hProcess == nullptr || WaitForSingleObject(process_.hProcess, 20) == WAIT_OBJECT_0)
            return OutSoFar().find(text) != std::string::npos;
    }
    return false;
}

TResult TCliRun::Finish() {
    TResult result;
    // Waits up to two minutes; on a timeout ExitCode keeps TResult's initial value.
    if (process_.hProcess != nullptr && WaitForSingleObject(process_.hProcess, 120000) == WAIT_OBJECT_0) {
        DWORD status = 0;
        GetExitCodeProcess(process_.hProcess, &status);
        result.ExitCode = static_cast<int>(status);
    }
    result.Out = ReadFileBytes(outPath_);
    // A start failure replaces stderr, so the message shows up where callers print Err.
    result.Err = startError_.empty() ? ReadFileBytes(errPath_) : startError_;
    return result;
}
