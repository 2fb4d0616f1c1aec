// Start to the window shown, for vorlix.exe on the simulated DAVLUX.dll beside it and for a
// bare Win32 window with the same controls (bench_bare_window.exe), under one Wine server: each
// run starts one program, waits until it has a visible top-level window, notes the time and
// closes it again. The programs take turns, so that both meet the same conditions. Prints
// both medians and the median of the per-run ratios (goal: at most 1.1).
// Usage: bench_win32_startup [--runs=N]

#include "bench/support/Median.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

struct TFind {
    DWORD ProcessId;
    HWND Window;
};

BOOL CALLBACK FindShown(HWND window, LPARAM found) {
    TFind &find = *reinterpret_cast<TFind *>(found);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == find.ProcessId && IsWindowVisible(window)) {
        find.Window = window;
        return FALSE;
    }
    return TRUE;
}

// Seconds from the start of program to its first visible top-level window; -1 on failure.
double StartToShown(const std::string &program) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::string commandLine = "\"" + program + "\"";
    const double start = Now();
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return -1;
    TFind find{process.dwProcessId, nullptr};
    double shown = -1;
    while (Now() - start < 60) {
        EnumWindows(FindShown, reinterpret_cast<LPARAM>(&find));
        if (find.Window != nullptr) {
            shown = Now() - start;
            break;
        }
        if (WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0)
            break;
    }
    if (find.Window != nullptr)
        PostMessageA(find.Window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return shown;
}

} // namespace

int main(int argc, char **argv) {
    int runs = 15;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--runs=", 7) == 0)
            runs = std::atoi(argv[i] + 7);

    // One start of each first, not counted: it brings the programs and Wine's DLLs into the cache.
    StartToShown(VORLIX_PROGRAM);
    StartToShown(BARE_PROGRAM);
    std::vector<double> vorlix, bare, ratios;
    for (int run = 0; run < runs; ++run) {
        const double v = StartToShown(VORLIX_PROGRAM);
        const double b = StartToShown(BARE_PROGRAM);
        if (v < 0 || b < 0) {
            std::fprintf(stderr, "bench_win32_startup: a program did not show its window\n");
            return 1;
        }
        vorlix.push_back(v);
        bare.push_back(b);
        ratios.push_back(v / b);
    }
    std::printf("start to window shown, median of %d runs: vorlix.exe %.1f ms, bare window %.1f ms\n", runs,
                Median(vorlix) * 1000, Median(bare) * 1000);
    std::printf("vorlix.exe over the bare window: median ratio %.2f (goal: at most 1.1)\n", Median(ratios));
    return 0;
}
