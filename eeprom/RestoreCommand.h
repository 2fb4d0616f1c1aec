#pragma once

// Puts regions back from an EEPROMSize-byte image (a backup): each ticked region, in the order
// of the erase, is written with one request and read back with the erase's check. Progress
// goes to DeviceMemo ("Restoring PnP...", then "Done." only when every region verified); the
// first failed write or check ends the command with its line. A stop request is honoured
// before each region.

#include "device/VendorLibrary.h"
#include "eeprom/EraseCommand.h"
#include "eeprom/Panes.h"

#include <cstdint>
#include <string>
#include <vector>

// A restore writes each region once.
constexpr int RestorePassCount = 1;

// serialNumber, mode and modeUnknown are the device record's values: a restored Plug and Play
// region sets the mode from the image's mode byte, a restored serial region asks the device for
// its serial number again; identity lines 1 and 2 follow.
TEraseOutcome RestoreCheckedRegions(TPanes &panes, const TVendorLibrary &library, uint32_t deviceIndex,
                                    const std::vector<uint8_t> &image, uint64_t &serialNumber, uint8_t &mode,
                                    bool &modeUnknown);
