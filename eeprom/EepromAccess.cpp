/*
 * Wraps the library's generic vendor read and write in the EEPROM request, with the address in the
 * value field and 0 in the index field. Failures become a TEepromFailure whose Line the commands
 * append to DeviceMemo. VerifyEeprom compares a read-back with the written bytes, while
 * ReadEepromBytes and ReadWholeEeprom insist that every asked byte came back.
 */
#include "eeprom/EepromAccess.h"

#include "text/DisplayText.h"

uint32_t WriteEeprom(const TEepromDevice &device, uint16_t address, const std::vector<uint8_t> &data) {
    return device.Library.GenericVendorWrite(device.DeviceIndex, EEPROMRequest, address, 0,
                                             static_cast<uint32_t>(data.size()), data.data());
}

namespace {

TEepromFailure StatusFailure(uint32_t status, const std::string &activity) {
    return {status, std::nullopt, "error " + HexText(status, 2) + " during " + activity, std::nullopt};
}

} // namespace

bool VerifyEeprom(const TEepromDevice &device, uint16_t address, const std::vector<uint8_t> &expected,
                  TEepromFailure &failure) {
    // Bytes the device does not return keep the complement of what was expected, so they fail.
    std::vector<uint8_t> readBack(expected.size());
    // Example: an expected 00 is pre-filled as FF, so a byte the device never writes is counted as
    // a mismatch.
    for (std::size_t i = 0; i < expected.size(); ++i)
        readBack[i] = static_cast<uint8_t>(~expected[i]);
    // The library may change size, but this function never compares it, because the pre-fill
    // already makes missing bytes differ.
    uint32_t size = static_cast<uint32_t>(readBack.size());
    const uint32_t status =
        device.Library.GenericVendorRead(device.DeviceIndex, EEPROMRequest, address, 0, &size, readBack.data());
    if (status != 0) {
        failure = StatusFailure(status, "verify");
        return false;
    }
    std::optional<std::size_t> first;
    uint32_t differing = 0;
    // Every mismatch is counted, but only the first index is kept, so the failure names the lowest
    // differing address.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (readBack[i] == expected[i])
            continue;
        if (!first)
            first = i;
        ++differing;
    }
    if (!first)
        return true;
    // Example: address 7680 with the first mismatch at index 5 gives 7685, shown as 1E05.
    const auto at = static_cast<uint16_t>(address + *first);
    failure = {std::nullopt, at, "verify failed at " + HexText(at, 4), differing};
    return false;
}

bool ReadEepromBytes(const TEepromDevice &device, uint16_t address, std::vector<uint8_t> &bytes,
                     const std::string &activity, TEepromFailure &failure) {
    const auto asked = static_cast<uint32_t>(bytes.size());
    uint32_t size = asked;
    const uint32_t status =
        device.Library.GenericVendorRead(device.DeviceIndex, EEPROMRequest, address, 0, &size, bytes.data());
    if (status != 0) {
        failure = StatusFailure(status, activity);
        return false;
    }
    // A successful status with fewer bytes is still a failure; it carries no Status, so callers
    // see only the line.
    if (size != asked) {
        failure = {std::nullopt, std::nullopt,
                   "short read during " + activity + ": " + DecimalText(size) + " of " + DecimalText(asked) + " bytes",
                   std::nullopt};
        return false;
    }
    return true;
}

bool ReadWholeEeprom(const TEepromDevice &device, std::vector<uint8_t> &image, const std::string &activity,
                     TEepromFailure &failure) {
    // assign both resizes and zeroes, so a reused image never keeps earlier contents.
    image.assign(EEPROMSize, 0);
    return ReadEepromBytes(device, 0, image, activity, failure);
}

TEepromFailure EraseFailure(uint32_t status) { return StatusFailure(status, "erase"); }
