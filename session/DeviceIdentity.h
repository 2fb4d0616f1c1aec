#pragma once

#include "device/VendorLibrary.h"
#include "session/DeviceData.h"

#include <cstdint>

// Asks the device at index for its name, serial number and EEPROM mode. Statuses are not
// examined but one: a serial left unfilled shows as zeros, and an unread mode byte as
// "FF (???)" with the record's ModeReadFailed set.
void ReadDeviceIdentity(const TVendorLibrary &library, uint32_t index, TDeviceData &device);

// The record's texts from its values.
void RenderDeviceTexts(TDeviceData &device);
