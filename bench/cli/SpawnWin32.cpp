/*
 * Implements RunToExit and SetVariable with Win32 calls: the child gets an inheritable handle to
 * NUL as its standard output and error, keeps this process's standard input, and is waited on
 * until it exits.
 */
#include "bench/cli/Spawn.h"

#include <windows.h>

int RunToExit(const std::string &program, const std::vector<std::string> &arguments) {
    // The program is quoted in case its path has spaces; the arguments are appended as they are,
    // separated by single spaces.
    std::string commandLine = "\"" + program + "\"";
    for (const std::string &argument : arguments)
        commandLine += " " + argument;
    // The handle must be inheritable, and CreateProcessA is told to inherit handles, or the child
    // could not write to it.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE nul =
        CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = nul;
    startup.hStdError = nul;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    // The child holds its own inherited copy, so this one can be closed whether or not the start
    // succeeded.
    CloseHandle(nul);
    if (!started)
        return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Unlike the POSIX side, any way of ending reports the process's exit code, so -1 means only a
    // failed start.
    return static_cast<int>(status);
}

void SetVariable(const std::string &name, const std::string &value) {
    SetEnvironmentVariableA(name.c_str(), value.c_str());
}
