#pragma once

#include "tests/eeprom/SimDevice.h"

#include <cstdint>

// The device time the simulator models for the writes it logged, at pageWriteMicroseconds for
// each 32-byte page a write touches.
inline double ModelledSeconds(const TSimDevice &device, uint32_t pageWriteMicroseconds) {
    constexpr uint32_t PageSize = 32;
    uint64_t pages = 0;
    for (const TWriteCall &write : device.Writes())
        pages += (write.Address + write.Size - 1) / PageSize - write.Address / PageSize + 1;
    return static_cast<double>(pages * pageWriteMicroseconds) / 1e6;
}
