#pragma once

// What a command did to one region, for a front end that reports it (a console, an erasure
// report): which region, how many of its writes went out, whether it read back as intended,
// and where it failed.

#include "eeprom/EepromMap.h"
#include "eeprom/Panes.h"

#include <cstdint>
#include <optional>

struct TRegionOutcome {
    TRegionOutcome(TRegionBox box, TEepromRegion region) : Box(box), Region(region) {}

    TRegionBox Box;
    TEepromRegion Region;
    int PassesWritten = 0;
    bool Verified = false;
    // The library's status of the failed write or read-back.
    std::optional<uint32_t> FailedStatus;
    // The first byte that read back differently from what was written.
    std::optional<uint16_t> FailedAddress;
    // Beside FailedAddress: how many of the region's bytes read back differently.
    std::optional<uint32_t> DifferingBytes;
};
