/*
 * Measures peak memory after 50 dumps. Peak resident size only grows, so every run is a separate
 * copy of this program started with --memory-child. That copy runs RunMemoryChild and prints two
 * numbers, which ReportMemoryFigure reads from its output and reduces to medians.
 */
#include "bench/eeprom/Figures.h"

#include "bench/eeprom/BenchWindow.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The process's peak resident set (VmHWM) in KiB.
long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

std::string OwnExecutable() {
    char path[4096];
    // readlink does not add a terminator, so the string is built from the returned length; a
    // failure gives an empty path.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

} // namespace

int RunMemoryChild(QPlainTextEdit::LineWrapMode wrap) {
    TBenchWindow window(true);
    window.DebugPane()->setLineWrapMode(wrap);
    window.Paint();
    const long atStart = PeakResidentKiB();
    for (int dump = 0; dump < 50; ++dump)
        window.ClickAndPaint("butDump");
    // The parent reads exactly these two numbers from standard output, so nothing else may be
    // printed there.
    std::printf("%ld %ld\n", atStart, PeakResidentKiB());
    return 0;
}

void ReportMemoryFigure(int runs, QPlainTextEdit::LineWrapMode wrap, const char *wrapArgument) {
    // Each run is a fresh process, since the peak only ever grows.
    std::vector<double> atStart, afterDumps, ratios;
    // The path is single-quoted for the shell popen runs, and wrapArgument is a full option such
    // as --wrap=none.
    const std::string command = "'" + OwnExecutable() + "' --memory-child " + wrapArgument;
    for (int run = 0; run < runs; ++run) {
        FILE *child = popen(command.c_str(), "r");
        long start = 0, after = 0;
        const bool read = child != nullptr && std::fscanf(child, "%ld %ld", &start, &after) == 2;
        if (child != nullptr)
            pclose(child);
        // A missing reading, including the -1 for no VmHWM line, ends the whole figure at that
        // run.
        if (!read || start <= 0) {
            std::printf("peak memory: the measuring process failed\n");
            return;
        }
        atStart.push_back(static_cast<double>(start));
        afterDumps.push_back(static_cast<double>(after));
        ratios.push_back(static_cast<double>(after) / static_cast<double>(start));
    }
    const char *mode = wrap == QPlainTextEdit::NoWrap ? "scrolled sideways" : "wrapped";
    std::printf("peak memory, pane %s: %.1f MiB after start, %.1f MiB after 50 dumps, ratio %.2f, median of %d\n", mode,
                Median(atStart) / 1024, Median(afterDumps) / 1024, Median(ratios), runs);
}
