#pragma once

#include "device/DeviceNumbers.h"

#include <cstdint>
#include <vector>

constexpr uint32_t SimEepromSize = EEPROMSize;
constexpr uint32_t SimSerialAddress = 7664;

// Plausible contents of a fresh device: Plug and Play block with the given mode byte, a
// firmware-like bulk area, the serial number with a check block, and some user data.
std::vector<uint8_t> BuildDefaultImage(uint8_t mode, uint64_t serial);
