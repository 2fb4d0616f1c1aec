#pragma once

// The transfers both loops make: a full EEPROM read, and the default erase's writes (four
// full-region writes, then a read-back of the region, for the bulk and the user area).

#include <cstdint>
#include <vector>

struct TRegion {
    uint16_t Address;
    uint32_t Length;
};

constexpr uint8_t EepromRequest = 0xA2;
constexpr uint32_t EepromBytes = 8192;
constexpr uint32_t MaxTransferBytes = 4096;
constexpr TRegion ErasedRegions[] = {{8, 7656}, {7680, 512}};
constexpr int PassesPerRegion = 4;

// One way of reaching the device; each call returns false on any failure.
class TEepromAccess {
public:
    virtual ~TEepromAccess() = default;
    virtual bool Read(uint16_t address, uint32_t length, uint8_t *buffer) = 0;
    virtual bool Write(uint16_t address, uint32_t length, const uint8_t *data) = 0;
};

inline bool FullRead(TEepromAccess &access, std::vector<uint8_t> &buffer) {
    buffer.resize(EepromBytes);
    return access.Read(0, EepromBytes, buffer.data());
}

inline bool DefaultErase(TEepromAccess &access, const std::vector<std::vector<uint8_t>> &passes,
                         std::vector<uint8_t> &buffer) {
    buffer.resize(EepromBytes);
    for (const TRegion &region : ErasedRegions) {
        for (const std::vector<uint8_t> &pass : passes)
            if (!access.Write(region.Address, region.Length, pass.data()))
                return false;
        if (!access.Read(region.Address, region.Length, buffer.data()))
            return false;
    }
    return true;
}
