#pragma once

// One EEPROM request on the held device, and the read-back check of written bytes.

#include "device/VendorLibrary.h"
#include "eeprom/EepromMap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TEepromDevice {
    const TVendorLibrary &Library;
    uint32_t DeviceIndex;
};

// Writes data at address with one request; returns the library's status.
uint32_t WriteEeprom(const TEepromDevice &device, uint16_t address, const std::vector<uint8_t> &data);

// Why a write, a read-back check or a read failed: the library's status, or for a check whose
// read succeeded the first byte that differed and how many bytes differed in all; and the line
// that says so.
struct TEepromFailure {
    std::optional<uint32_t> Status;
    std::optional<uint16_t> Address;
    std::string Line;
    std::optional<uint32_t> DifferingBytes;
};

// Reads expected.size() bytes at address and compares them with expected. On a failed read or a
// differing byte, failure names the first ("error 1E during verify", "verify failed at 1F40"),
// counts them all, and the result is false. Bytes a short read leaves out count as differing.
bool VerifyEeprom(const TEepromDevice &device, uint16_t address, const std::vector<uint8_t> &expected,
                  TEepromFailure &failure);

// Reads bytes.size() bytes at address in one request into bytes. A failed read ("error 1F
// during verify") and one that returns fewer bytes than asked ("short read during verify:
// 0 of 1 bytes") are failures; activity names the command in the line.
bool ReadEepromBytes(const TEepromDevice &device, uint16_t address, std::vector<uint8_t> &bytes,
                     const std::string &activity, TEepromFailure &failure);

// Reads all EEPROMSize bytes in one request into image. A failed read ("error 1F during dump")
// and a read that returns fewer bytes than asked ("short read during dump: 4096 of 8192
// bytes") are failures; activity names the command in the line.
bool ReadWholeEeprom(const TEepromDevice &device, std::vector<uint8_t> &image, const std::string &activity,
                     TEepromFailure &failure);

// The failure of a write.
TEepromFailure EraseFailure(uint32_t status);
