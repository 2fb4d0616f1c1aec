// The batch's poll in-process: a rescan that costs more stretches the interval to a hundred
// times its cost, up to a second, so that the rescans stay within a hundredth of the waiting.

#include "cli/RescanPace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(RescanPace, TheIntervalIsAHundredTimesTheRescansCostBetweenFiftyMillisecondsAndASecond) {
    TDeviceChangeWatch watch;
    TRescanPace pace(watch);
    EXPECT_EQ(pace.IntervalMs(), TRescanPace::MinimumIntervalMs);

    // A rescan of at least 3 ms: at least 300 ms before the next.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    ASSERT_TRUE(pace.Pause());
    EXPECT_GE(pace.IntervalMs(), 300);
    EXPECT_LE(pace.IntervalMs(), 1000);

    // A rescan of 20 ms or more: the longest interval, a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(pace.Pause());
    EXPECT_EQ(pace.IntervalMs(), 1000);
}

} // namespace
