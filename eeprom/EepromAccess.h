#pragma once

// One EEPROM request on the held device, and the read-back check of written bytes.

#include "EepromMap.h"
#include "VendorLibrary.h"

#include <cstdint>
#include <string>
#include <vector>

struct TEepromDevice {
    const TVendorLibrary &Library;
    uint32_t DeviceIndex;
};

// Writes data at address with one request; returns the library's status.
uint32_t WriteEeprom(const TEepromDevice &device, uint16_t address, const std::vector<uint8_t> &data);

// Reads expected.size() bytes at address and compares them with expected. On a failed read or a
// differing byte, failureLine names it ("error 1E during verify", "verify failed at 1F40") and
// the result is false.
bool VerifyEeprom(const TEepromDevice &device, uint16_t address, const std::vector<uint8_t> &expected,
                  std::string &failureLine);

// The line for a failed write.
std::string EraseErrorLine(uint32_t status);
