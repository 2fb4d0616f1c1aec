#include "EepromAccess.h"

#include "DisplayText.h"

uint32_t WriteEeprom(const TEepromDevice &device, uint16_t address, const std::vector<uint8_t> &data) {
    return device.Library.GenericVendorWrite(device.DeviceIndex, EEPROMRequest, address, 0,
                                             static_cast<uint32_t>(data.size()), data.data());
}

bool VerifyEeprom(const TEepromDevice &device, uint16_t address, const std::vector<uint8_t> &expected,
                  std::string &failureLine) {
    // Bytes the device does not return keep the complement of what was expected, so they fail.
    std::vector<uint8_t> readBack(expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        readBack[i] = static_cast<uint8_t>(~expected[i]);
    uint32_t size = static_cast<uint32_t>(readBack.size());
    const uint32_t status =
        device.Library.GenericVendorRead(device.DeviceIndex, EEPROMRequest, address, 0, &size, readBack.data());
    if (status != 0) {
        failureLine = "error " + HexText(status, 2) + " during verify";
        return false;
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (readBack[i] != expected[i]) {
            failureLine = "verify failed at " + HexText(address + i, 4);
            return false;
        }
    }
    return true;
}

std::string EraseErrorLine(uint32_t status) { return "error " + HexText(status, 2) + " during erase"; }
