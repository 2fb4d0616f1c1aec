#pragma once

// The command "Erase Checked Regions": each ticked region gets four passes (random, zeros,
// ones, zeros) and a read-back check; progress goes to DeviceMemo, the random data to memoDebug
// when it is visible. The first failed write or check ends the command with its error line.

#include "device/VendorLibrary.h"
#include "eeprom/EepromAccess.h"
#include "eeprom/EepromMap.h"
#include "eeprom/ErasePasses.h"
#include "eeprom/Panes.h"

#include <cstdint>
#include <string>
#include <vector>

enum class TEraseOutcome {
    Completed, // all four passes written and the region read back as zeros
    Failed,    // a write or the check failed; its line is in DeviceMemo
    Stopped,   // the window is closing; nothing more was written
};

// serialNumber and mode are the device record's values; they and identity lines 1 and 2 are
// rewritten for each region that completed. modeUnknown is the record's flag that start-up
// could not read the mode byte (mode then holds FF, shown as "FF (???)"): the command reads the
// byte once its bulk area is erased and verified, and clears the flag once the mode is known.
// Completed means every ticked region was written and verified (and "Done." was appended).
TEraseOutcome EraseCheckedRegions(TPanes &panes, const TVendorLibrary &library, uint32_t deviceIndex,
                                  uint64_t &serialNumber, uint8_t &mode, bool &modeUnknown);

// Writes the passes over one region, then checks that it reads back as zeros; tells the
// panes of each pass and, at the end, of the region's outcome.
TEraseOutcome EraseRegion(TPanes &panes, const TEepromDevice &device, TRegionBox box, TEepromRegion region);

// length random bytes; when memoDebug is visible they are echoed there as
// "@" + address (hex, width 4) + " := " + the bytes in spaced hex.
std::vector<uint8_t> RandomBytes(TPanes &panes, uint16_t address, uint16_t length);
