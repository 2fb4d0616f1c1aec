#pragma once

// The four regions with their check boxes and the titles the progress lines name them by
// ("Erasing PnP...", "Restoring PnP..."), in the order the commands handle them.

#include "eeprom/EepromMap.h"
#include "eeprom/Panes.h"

struct TRegionEntry {
    TRegionBox Box;
    TEepromRegion Region;
    const char *Title;
};

constexpr TRegionEntry RegionTable[] = {
    {TRegionBox::PlugAndPlay, PlugAndPlayRegion, "PnP"},
    {TRegionBox::Bulk, BulkRegion, "Firmware"},
    {TRegionBox::Serial, SerialRegion, "SN & Hashes"},
    {TRegionBox::User, UserRegion, "User Area"},
};

constexpr const TRegionEntry &RegionEntry(TRegionBox box) { return RegionTable[static_cast<int>(box)]; }
