/*
 * Each draw starts with a carriage return and the erase-line escape, so it overwrites the last
 * one; Start adds the previous write's bytes to the done count before it draws.
 */
#include "cli/ProgressBar.h"

#include "cli/Terminal.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr int BarWidth = 30;
}

TProgressBar::TProgressBar(uint64_t totalBytes) : shown_(ErrorOutputIsTerminal()), total_(totalBytes) {}

// The line is left clear when the bar goes.
TProgressBar::~TProgressBar() { Clear(); }

void TProgressBar::Start(const std::string &label, uint64_t bytes) {
    done_ += current_;
    current_ = bytes;
    label_ = label;
    Draw();
}

void TProgressBar::Draw() const {
    // With a total of zero the fill would divide by zero, so nothing is drawn.
    if (!shown_ || total_ == 0)
        return;
    // The bytes of earlier writes: the current one is still going out.
    const uint64_t reached = std::min(done_, total_);
    // For 500 bytes done of 1000, 500 * 30 / 1000 gives 15 filled cells.
    const auto filled = static_cast<int>(reached * BarWidth / total_);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(BarWidth, '.');
    std::fprintf(stderr, "\r\033[K%-24s [%s] %llu of %llu bytes", label_.c_str(), bar.c_str(),
                 static_cast<unsigned long long>(reached), static_cast<unsigned long long>(total_));
    std::fflush(stderr);
    drawn_ = true;
}

void TProgressBar::Clear() {
    if (!drawn_)
        return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    drawn_ = false;
}
