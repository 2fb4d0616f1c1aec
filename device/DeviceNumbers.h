#pragma once

// The device's own numbers, the same for the program, the simulated library and the libusb
// library: the EEPROM's size, the vendor request that reaches it (the byte address in the value
// field), and the library's device slots.

#include "device/davlux.h"

#include <cstdint>

constexpr uint32_t EEPROMSize = 8192;
constexpr uint8_t EEPROMRequest = 0xA2;
constexpr uint32_t DeviceSlotCount = DAVLUX_DEVICE_SLOTS;
