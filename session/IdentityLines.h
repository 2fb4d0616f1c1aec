#pragma once

#include "eeprom/Panes.h"
#include "session/DeviceData.h"

#include <string>
#include <vector>

// The three identity lines of the device: "Found " + name, "SN: " + serial text and
// "EEPROM Mode: " + mode text.
std::vector<std::string> IdentityLines(const TDeviceData &device);

// Puts the device's identity at the top of DeviceMemo, above the caution text: the three
// identity lines and an empty line. Lines 1 and 2 keep these places; the erase command rewrites
// them there.
void InsertIdentityLines(TPanes &panes, const TDeviceData &device);
