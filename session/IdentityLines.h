#pragma once

#include "DeviceData.h"
#include "Panes.h"

// Puts the device's identity at the top of DeviceMemo, above the caution text: "Found " +
// name, "SN: " + serial text, "EEPROM Mode: " + mode text and an empty line. Lines 1 and 2
// keep these places; the erase command rewrites them there.
void InsertIdentityLines(TPanes &panes, const TDeviceData &device);
