#pragma once

// Detection as the window does it, without the box: the window's message goes to stderr.

#include "cli/DeviceChange.h"
#include "device/VendorLibrary.h"

#include <cstdint>
#include <optional>

// How long to keep retrying while no single device can be chosen.
struct TWaitTime {
    bool Forever = false;
    double Seconds = 0; // 0: no retry; beyond what the clock holds: for ever
};

// Resolves the only attached device; while none can be chosen, retries (close every slot,
// rescan, resolve) every half second until wait is over or a stop is signalled. On giving up
// the last detection message goes to stderr (when tellWhy, and not after a stop) and nothing is
// returned.
std::optional<uint32_t> DetectOnConsole(const TVendorLibrary &library, TWaitTime wait, bool tellWhy = true);

// The batch's wait for its next device: as DetectOnConsole, silent, with each retry as soon as
// the watch tells of a USB change, else at the pace of TRescanPace instead of every half second.
std::optional<uint32_t> DetectNextOnConsole(const TVendorLibrary &library, TWaitTime wait, TDeviceChangeWatch &watch);

// After a device is done: rescans, at the same pace, until no device is attached. False when a
// stop was signalled first.
bool WaitForUnplug(const TVendorLibrary &library, TDeviceChangeWatch &watch);
