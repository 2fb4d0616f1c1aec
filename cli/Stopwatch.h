#pragma once

// How long a run took, on a clock that only goes forward: a wall clock set back or forward
// during an erase (by hand, or by a time service) changes the reported start and end times,
// never the duration.

#include <chrono>
#include <cstdint>

class TStopwatch {
public:
    TStopwatch() : start_(std::chrono::steady_clock::now()) {}
    int64_t ElapsedMilliseconds() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_;
};
