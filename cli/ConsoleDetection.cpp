/*
 * Finds the single device by handing DetectDevice a retry callback built from a wait time and a
 * pause function. The three entry points differ only in that pause: a fixed sleep, or a
 * TRescanPace over a change watch. The callback gives up once the deadline has passed or the pause
 * returns false.
 */
#include "cli/ConsoleDetection.h"

#include "cli/RescanPace.h"
#include "cli/StopSignal.h"
#include "session/DeviceDetection.h"

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

constexpr int RetryIntervalMs = 500;

std::optional<uint32_t> DetectWithPause(const TVendorLibrary &library, TWaitTime wait, bool tellWhy,
                                        const std::function<bool()> &pause) {
    using TClock = std::chrono::steady_clock;
    // A wait longer than the clock can count to is a wait for ever, never none at all.
    constexpr double LongestWait = 1e9; // seconds, about 31 years
    // The negated test also turns NaN into Forever; for example, Seconds 2e9 waits for ever.
    if (!(wait.Seconds <= LongestWait))
        wait.Forever = true;
    const auto deadline = TClock::now() + std::chrono::duration_cast<TClock::duration>(
                                              std::chrono::duration<double>(wait.Forever ? 0.0 : wait.Seconds));
    const auto askRetry = [&](const TDetectionMessage &message) {
        // The deadline is tested before pausing, so a zero wait gives up on the first failure
        // without sleeping.
        if ((wait.Forever || TClock::now() < deadline) && pause())
            return true;
        if (tellWhy && !StopSignalled())
            std::fprintf(stderr, "%s\n", message.Text.c_str());
        return false;
    };
    return DetectDevice(library, askRetry);
}

} // namespace

std::optional<uint32_t> DetectOnConsole(const TVendorLibrary &library, TWaitTime wait, bool tellWhy) {
    return DetectWithPause(library, wait, tellWhy, [] { return SleepUnlessStopped(RetryIntervalMs); });
}

std::optional<uint32_t> DetectNextOnConsole(const TVendorLibrary &library, TWaitTime wait, TDeviceChangeWatch &watch) {
    TRescanPace pace(watch);
    return DetectWithPause(library, wait, false, [&] { return pace.Pause(); });
}

bool WaitForUnplug(const TVendorLibrary &library, TDeviceChangeWatch &watch) {
    TRescanPace pace(watch);
    for (;;) {
        RescanDevices(library);
        // Only a failed resolve whose thread error is DAVLUX_ERRNO_NO_DEVICE counts as unplugged;
        // any other error leads to another rescan.
        if (library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE) == DAVLUX_NO_DEVICE &&
            ThreadLastErrorCode() == DAVLUX_ERRNO_NO_DEVICE)
            return true;
        if (!pace.Pause())
            return false;
    }
}
