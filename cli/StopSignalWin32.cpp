#include "cli/StopSignal.h"

#include <windows.h>

#include <atomic>

namespace {

// The numbers the C runtime gives these events, so that the exit status is 128 + the number
// as on POSIX systems: 130 after Ctrl+C, 149 after Ctrl+Break, 129 after the console closed.
constexpr int InterruptNumber = 2; // SIGINT
constexpr int BreakNumber = 21;    // SIGBREAK
constexpr int HangUpNumber = 1;    // as SIGHUP

std::atomic<int> Received{0};

BOOL WINAPI OnConsoleEvent(DWORD event) {
    int number = 0;
    switch (event) {
    case CTRL_C_EVENT:
        number = InterruptNumber;
        break;
    case CTRL_BREAK_EVENT:
        number = BreakNumber;
        break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        number = HangUpNumber;
        break;
    default:
        return FALSE;
    }
    int none = 0;
    Received.compare_exchange_strong(none, number);
    // For a closing console Windows ends the process as soon as this handler returns: holding
    // it here lets the erase reach its pass boundary and the report be written within the
    // time Windows grants; the program's exit ends this thread too.
    if (number == HangUpNumber)
        Sleep(INFINITE);
    return TRUE;
}

} // namespace

void InstallStopHandlers() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

bool StopSignalled() { return Received.load() != 0; }

int StopSignalNumber() { return Received.load(); }
