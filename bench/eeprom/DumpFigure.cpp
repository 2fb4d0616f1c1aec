/*
 * Measures how the debug pane copes as dumps pile up. Each run builds a fresh debug-mode window
 * with the chosen wrap mode, then clicks the dump button 50 times, timing each click until it is
 * painted. After that it times scrolling the pane through and resizing the window.
 * ReportDumpFigures repeats this for the given number of runs and prints the medians.
 */
#include "bench/eeprom/Figures.h"

#include "bench/eeprom/BenchWindow.h"

#include <QScrollBar>

#include <cstdio>

namespace {

struct TDumpRun {
    double First;
    double Fiftieth;
    double Scroll;
    double Resize;
};

// Scrolls the debug pane through in ten steps down, then ten sideways (where it can), painting each.
double ScrollThrough(TBenchWindow &window) {
    const double start = Now();
    for (QScrollBar *bar : {window.DebugPane()->verticalScrollBar(), window.DebugPane()->horizontalScrollBar()}) {
        for (int step = 0; step <= 10; ++step) {
            // The product is taken before the division, so the positions come out evenly spaced.
            // With a range of 0 to 250, step 3 gives 75. Each bar takes 11 positions, giving the
            // 22 painted steps in the report.
            bar->setValue(bar->minimum() + (bar->maximum() - bar->minimum()) * step / 10);
            window.Paint();
        }
    }
    return Now() - start;
}

// Grows the window and shrinks it back in five steps each, painting each size.
double ResizeThrough(TBenchWindow &window) {
    const QSize original = window.Form().size();
    const double start = Now();
    for (int step = 1; step <= 10; ++step) {
        // grow goes 1, 2, 3, 4, 5, 4, 3, 2, 1, 0, so the last step is back at the original size
        // and the largest is 300 wider and 200 taller.
        const int grow = step <= 5 ? step : 10 - step;
        window.Form().resize(original.width() + 60 * grow, original.height() + 40 * grow);
        window.Paint();
    }
    return Now() - start;
}

TDumpRun DumpFiftyTimes(QPlainTextEdit::LineWrapMode wrap) {
    TBenchWindow window(true);
    // The wrap mode is set and painted before the timing starts, so the first dump is not charged
    // with the relayout.
    window.DebugPane()->setLineWrapMode(wrap);
    window.Paint();
    TDumpRun run{};
    for (int dump = 1; dump <= 50; ++dump) {
        const double start = Now();
        window.ClickAndPaint("butDump");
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

} // namespace

void ReportDumpFigures(int runs, QPlainTextEdit::LineWrapMode wrap) {
    std::vector<double> first, fiftieth, ratio, scroll, resize;
    for (int i = 0; i < runs; ++i) {
        const TDumpRun run = DumpFiftyTimes(wrap);
        first.push_back(run.First);
        fiftieth.push_back(run.Fiftieth);
        // Each run's ratio is kept and the median of those is reported, not the ratio of the two
        // medians.
        ratio.push_back(run.Fiftieth / run.First);
        scroll.push_back(run.Scroll);
        resize.push_back(run.Resize);
    }
    const char *mode = wrap == QPlainTextEdit::NoWrap ? "scrolled sideways" : "wrapped";
    std::printf("dump appended and painted, pane %s: first %.2f ms, 50th %.2f ms, ratio %.2f (goal <= 2), "
                "median of %d\n",
                mode, Median(first) * 1e3, Median(fiftieth) * 1e3, Median(ratio), runs);
    std::printf("after 50 dumps, pane %s: scrolling through in 22 painted steps %.2f ms, resizing in 10 painted "
                "steps %.2f ms, median of %d\n",
                mode, Median(scroll) * 1e3, Median(resize) * 1e3, runs);
}
