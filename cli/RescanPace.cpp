#include "cli/RescanPace.h"

#include <algorithm>

TRescanPace::TRescanPace(TDeviceChangeWatch &watch) : watch_(watch), pauseEnded_(TClock::now()) {}

bool TRescanPace::Pause() {
    const auto cost = std::chrono::duration_cast<std::chrono::microseconds>(TClock::now() - pauseEnded_).count();
    // A second at most: a rescan that slow is a fault of its own, and the notification still
    // wakes the wait at once.
    constexpr long long LongestIntervalMs = 1000;
    intervalMs_ =
        static_cast<int>(std::clamp<long long>(cost * WorkShare / 1000, MinimumIntervalMs, LongestIntervalMs));
    const bool going = watch_.Wait(intervalMs_);
    pauseEnded_ = TClock::now();
    return going;
}
