#include "StopSignal.h"

#include <windows.h>

#include <atomic>

namespace {

std::atomic<bool> StopFlag{false};

// Runs on a thread of its own that the system starts. Ctrl+C and Ctrl+Break are answered at
// once; for a closed console (and a logoff or shutdown) the system ends the process when the
// handler returns, so the handler waits for the command to reach its pass boundary and end
// the process itself, within the few seconds the system allows.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        StopFlag = true;
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        StopFlag = true;
        Sleep(INFINITE);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void InstallStopHandlers() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

bool StopSignalled() { return StopFlag; }
