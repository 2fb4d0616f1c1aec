#pragma once

// A one-line progress bar on stderr, drawn only when stderr is a terminal (a console): the region, the
// pass being written, and the bytes written so far of the command's total.

#include <cstdint>
#include <string>

class TProgressBar {
public:
    explicit TProgressBar(uint64_t totalBytes);
    ~TProgressBar();
    TProgressBar(const TProgressBar &) = delete;
    TProgressBar &operator=(const TProgressBar &) = delete;

    // A write of bytes starts: label names the region and pass.
    void Start(const std::string &label, uint64_t bytes);
    // Takes the bar off the line, so that other output can go there; the next Start redraws it.
    void Clear();

private:
    void Draw() const;

    bool shown_;
    uint64_t total_;
    uint64_t done_ = 0;
    uint64_t current_ = 0;
    std::string label_;
    mutable bool drawn_ = false;
};
