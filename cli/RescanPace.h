#pragma once

// How often the batch rescans while it waits for a device to be plugged in or pulled out: at
// once when the system tells of a USB change (TDeviceChangeWatch), else on a poll every
// MinimumIntervalMs, made longer where a rescan costs more, so that the rescans never take
// more than a hundredth of the waiting time (of one core).

#include "cli/DeviceChange.h"

#include <chrono>

class TRescanPace {
public:
    static constexpr int MinimumIntervalMs = 50;
    static constexpr int WorkShare = 100; // the poll waits at least this many times a rescan's cost

    explicit TRescanPace(TDeviceChangeWatch &watch);

    // Called after each rescan: waits before the next one. The time since the last pause ended
    // is what a rescan costs. False when a stop was signalled.
    bool Pause();

    // The wait the last pause allowed, in milliseconds.
    int IntervalMs() const { return intervalMs_; }

private:
    using TClock = std::chrono::steady_clock;
    TDeviceChangeWatch &watch_;
    TClock::time_point pauseEnded_;
    int intervalMs_ = MinimumIntervalMs;
};
