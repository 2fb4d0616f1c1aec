// Figures for the Windows window on the simulated DAVLUX.dll (run it under Wine, for instance
// through scripts/bench-windows.sh): the default erase's wall time over the modelled device
// time, and one dump line appended to memoDebug and painted, the first and the 50th, on an
// erased EEPROM and on varied bytes; then scrolling and resizing the pane after 50 dumps.
// Usage: bench_win32 [--runs=N] [--page-us=N]

#include "bench/support/Median.h"
#include "bench/support/ModelledTime.h"
#include "tests/eeprom/SimDevice.h"
#include "win32/ControlIds.h"
#include "win32/MainUnit.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using TSettings = std::vector<std::pair<std::string, std::string>>;

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// The real window over a fresh simulated device, shown and painted.
class TBenchWindow {
public:
    TBenchWindow(const TImage &image, bool debugMode, const TSettings &settings = {})
        : sim_(image, settings), form_(sim_.Library, data_, debugMode) {
        if (!sim_.SetupError().empty())
            throw std::runtime_error(sim_.SetupError());
        if (!form_.Create() || !form_.FormCreate())
            throw std::runtime_error("the window found no device");
        form_.Show();
        Paint();
        sim_.ForgetCalls();
    }

    // Clicks the button as the user would and waits until what it appended is painted.
    void ClickAndPaint(int id) {
        SendMessageA(GetDlgItem(form_.Handle(), id), BM_CLICK, 0, 0);
        Paint();
    }
    // Handles the pending messages and paints every part of the window that needs it, now.
    void Paint() {
        form_.ProcessPendingEvents();
        RedrawWindow(form_.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        GdiFlush();
    }
    HWND Control(int id) const { return GetDlgItem(form_.Handle(), id); }
    HWND Form() const { return form_.Handle(); }
    const TSimDevice &Device() const { return sim_; }

private:
    TSimDevice sim_;
    TDeviceData data_;
    TForm1 form_;
};

void ReportEraseFigure(int runs, uint32_t pageWriteMicroseconds) {
    std::vector<double> ratios, wallTimes;
    double modelled = 0;
    for (int run = 0; run < runs; ++run) {
        TBenchWindow window(KnownImage(0xC2), false,
                            {{"VORLIX_SIM_PAGE_WRITE_US", std::to_string(pageWriteMicroseconds)}});
        const double start = Now();
        window.ClickAndPaint(ControlId::butErase);
        const double wall = Now() - start;
        modelled = ModelledSeconds(window.Device(), pageWriteMicroseconds);
        wallTimes.push_back(wall);
        ratios.push_back(wall / modelled);
    }
    std::printf("default erase with verification, %u us per page written: wall %.4f s, modelled %.4f s, "
                "ratio %.4f (goal <= 1.05), median of %d\n",
                pageWriteMicroseconds, Median(wallTimes), modelled, Median(ratios), runs);
}

struct TDumpRun {
    double First;
    double Fiftieth;
    double Scroll;
    double Resize;
};

// Scrolls the pane from top to bottom in ten steps, painting each.
double ScrollThrough(TBenchWindow &window) {
    HWND pane = window.Control(ControlId::memoDebug);
    const double start = Now();
    SendMessageA(pane, WM_VSCROLL, SB_TOP, 0);
    window.Paint();
    for (int step = 0; step < 10; ++step) {
        for (int page = 0; page < 60; ++page)
            SendMessageA(pane, WM_VSCROLL, SB_PAGEDOWN, 0);
        window.Paint();
    }
    return Now() - start;
}

// Grows the window and shrinks it back in five steps each, painting each size.
double ResizeThrough(TBenchWindow &window) {
    RECT frame{};
    GetWindowRect(window.Form(), &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const double start = Now();
    for (int step = 1; step <= 10; ++step) {
        const int grow = step <= 5 ? step : 10 - step;
        SetWindowPos(window.Form(), nullptr, 0, 0, width + 60 * grow, height + 40 * grow,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        window.Paint();
    }
    return Now() - start;
}

TDumpRun DumpFiftyTimes(const TImage &image) {
    TBenchWindow window(image, true);
    TDumpRun run{};
    for (int dump = 1; dump <= 50; ++dump) {
        const double start = Now();
        window.ClickAndPaint(ControlId::butDump);
        const double took = Now() - start;
        if (dump == 1)
            run.First = took;
        if (dump == 50)
            run.Fiftieth = took;
    }
    run.Scroll = ScrollThrough(window);
    run.Resize = ResizeThrough(window);
    return run;
}

void ReportDumpFigures(int runs, const char *contents, const TImage &image) {
    std::vector<double> first, fiftieth, ratio, scroll, resize;
    for (int i = 0; i < runs; ++i) {
        const TDumpRun run = DumpFiftyTimes(image);
        first.push_back(run.First);
        fiftieth.push_back(run.Fiftieth);
        ratio.push_back(run.Fiftieth / run.First);
        scroll.push_back(run.Scroll);
        resize.push_back(run.Resize);
    }
    std::printf("dump appended and painted, %s: first %.2f ms (goal <= 100), 50th %.2f ms, ratio %.2f (goal <= 2), "
                "median of %d\n",
                contents, Median(first) * 1e3, Median(fiftieth) * 1e3, Median(ratio), runs);
    std::printf("after 50 dumps, %s: scrolling through in 11 painted steps %.2f ms, resizing in 10 painted steps "
                "%.2f ms, median of %d\n",
                contents, Median(scroll) * 1e3, Median(resize) * 1e3, runs);
}

} // namespace

int main(int argc, char **argv) {
    int runs = 5;
    uint32_t pageWriteMicroseconds = 5000;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--runs=", 0) == 0)
            runs = std::max(1, std::atoi(argument.c_str() + 7));
        else if (argument.rfind("--page-us=", 0) == 0)
            pageWriteMicroseconds = static_cast<uint32_t>(std::strtoul(argument.c_str() + 10, nullptr, 10));
    }
    try {
        ReportEraseFigure(runs, pageWriteMicroseconds);
        ReportDumpFigures(runs, "erased EEPROM (00 00 ...)", TImage(8192, 0x00));
        ReportDumpFigures(runs, "varied bytes", KnownImage(0xC2));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_win32: %s\n", error.what());
        return 1;
    }
    return 0;
}
