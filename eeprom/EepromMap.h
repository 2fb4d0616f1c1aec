#pragma once

// The device EEPROM as the program addresses it: 8192 bytes, each read or write one vendor
// request with code EEPROMRequest, the byte address in the value field and 0 in the index field.

#include "device/DeviceNumbers.h"

#include <cstdint>

// The EEPROM mode byte: the first byte of the Plug and Play region.
constexpr uint16_t ModeByte = 0;
constexpr uint8_t ModePlain = 0xC0;
constexpr uint8_t ModeFirmware = 0xC2;
constexpr uint8_t ModeErased = 0x00;

struct TEepromRegion {
    uint16_t Address;
    uint16_t Length;
};

// The four regions tile the EEPROM, in the order the erase command handles them.
constexpr TEepromRegion PlugAndPlayRegion{0, 8};
constexpr TEepromRegion BulkRegion{8, 7656};
constexpr TEepromRegion SerialRegion{7664, 16};
constexpr TEepromRegion UserRegion{7680, 512};
