#include "cli/ConsoleDetection.h"

#include "cli/StopSignal.h"
#include "session/DeviceDetection.h"

#include <chrono>
#include <cstdio>

namespace {
constexpr int RetryIntervalMs = 500;
}

std::optional<uint32_t> DetectOnConsole(const TVendorLibrary &library, TWaitTime wait, bool tellWhy) {
    using TClock = std::chrono::steady_clock;
    // A wait longer than the clock can count to is a wait for ever, never none at all.
    constexpr double LongestWait = 1e9; // seconds, about 31 years
    if (!(wait.Seconds <= LongestWait))
        wait.Forever = true;
    const auto deadline = TClock::now() + std::chrono::duration_cast<TClock::duration>(std::chrono::duration<double>(
                                              wait.Forever ? 0.0 : wait.Seconds));
    const auto askRetry = [&](const TDetectionMessage &message) {
        if ((wait.Forever || TClock::now() < deadline) && SleepUnlessStopped(RetryIntervalMs))
            return true;
        if (tellWhy && !StopSignalled())
            std::fprintf(stderr, "%s\n", message.Text.c_str());
        return false;
    };
    return DetectDevice(library, askRetry);
}

bool WaitForUnplug(const TVendorLibrary &library) {
    for (;;) {
        RescanDevices(library);
        if (library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE) == DAVLUX_NO_DEVICE &&
            ThreadLastErrorCode() == DAVLUX_ERRNO_NO_DEVICE)
            return true;
        if (!SleepUnlessStopped(RetryIntervalMs))
            return false;
    }
}
