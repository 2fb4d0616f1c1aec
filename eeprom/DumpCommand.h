#pragma once

// The command "Display contents of EEPROM": shows memoDebug and appends the whole EEPROM to it
// as one line of spaced hex, or the status of the failed read.

#include "device/VendorLibrary.h"
#include "eeprom/Panes.h"

#include <cstdint>

void DumpEeprom(TPanes &panes, const TVendorLibrary &library, uint32_t deviceIndex);
