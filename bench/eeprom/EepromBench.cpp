// Figures for the EEPROM commands on the simulated device: the erase's wall time over the
// modelled device time, the cost of painting the 50th dump against the first, and the peak
// memory after 50 dumps. Usage: bench_eeprom [--wrap=widget|none|both] [--runs=N] [--page-us=N]

#include "bench/eeprom/Figures.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct TWrapChoice {
    const char *Argument;
    QPlainTextEdit::LineWrapMode Mode;
};

const TWrapChoice WrapChoices[] = {{"--wrap=widget", QPlainTextEdit::WidgetWidth},
                                   {"--wrap=none", QPlainTextEdit::NoWrap}};

} // namespace

int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);

    std::string wrap = "both";
    int runs = 5;
    uint32_t pageWriteMicroseconds = 5000;
    bool memoryChild = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--memory-child")
            memoryChild = true;
        else if (argument.rfind("--wrap=", 0) == 0)
            wrap = argument.substr(7);
        else if (argument.rfind("--runs=", 0) == 0)
            runs = std::max(1, std::atoi(argument.c_str() + 7));
        else if (argument.rfind("--page-us=", 0) == 0)
            pageWriteMicroseconds = static_cast<uint32_t>(std::strtoul(argument.c_str() + 10, nullptr, 10));
    }

    try {
        if (memoryChild)
            return RunMemoryChild(wrap == "none" ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        ReportEraseFigure(runs, pageWriteMicroseconds);
        for (const TWrapChoice &choice : WrapChoices) {
            if (wrap != "both" && std::string("--wrap=") + wrap != choice.Argument)
                continue;
            ReportDumpFigures(runs, choice.Mode);
            ReportMemoryFigure(runs, choice.Mode, choice.Argument);
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_eeprom: %s\n", error.what());
        return 1;
    }
    return 0;
}
