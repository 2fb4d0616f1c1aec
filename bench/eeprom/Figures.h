#pragma once

#include <QPlainTextEdit>

#include <cstdint>

// Each prints its figure as the median of runs.
void ReportEraseFigure(int runs, uint32_t pageWriteMicroseconds);
void ReportDumpFigures(int runs, QPlainTextEdit::LineWrapMode wrap);
void ReportMemoryFigure(int runs, QPlainTextEdit::LineWrapMode wrap, const char *wrapArgument);
// The measuring side of ReportMemoryFigure: prints the peak after start and after 50 dumps.
int RunMemoryChild(QPlainTextEdit::LineWrapMode wrap);
