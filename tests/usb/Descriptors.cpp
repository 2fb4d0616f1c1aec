/*
 * Builds the raw USB descriptor bytes an emulated device answers with: the device descriptor, one
 * configuration with a single interface, and string descriptors taken from the device's identity.
 * Multi-byte fields go through PutWord in USB's little-endian order. The string indices written
 * into the device descriptor are the same constants that StringDescriptorBytes looks up, so the
 * two stay in step.
 */
#include "tests/usb/EmulatedDeviceState.h"

#include <algorithm>

namespace {

// Little-endian: 0x0200 becomes 00 02.
void PutWord(std::vector<uint8_t> &bytes, uint16_t word) {
    bytes.push_back(static_cast<uint8_t>(word & 0xFF));
    bytes.push_back(static_cast<uint8_t>(word >> 8));
}

constexpr uint8_t ManufacturerString = 1;
constexpr uint8_t ProductString = 2;
constexpr uint8_t SerialString = 3;

} // namespace

std::vector<uint8_t> DeviceDescriptorBytes(const TEmulatedDeviceIdentity &identity, uint8_t deviceClass) {
    std::vector<uint8_t> bytes{18, 1};
    PutWord(bytes, 0x0200); // USB 2.0
    bytes.insert(bytes.end(), {deviceClass, 0, 0, 64});
    PutWord(bytes, identity.VendorId);
    PutWord(bytes, identity.ProductId);
    PutWord(bytes, 0x0100);
    bytes.insert(bytes.end(), {ManufacturerString, ProductString, SerialString, 1});
    return bytes;
}

std::vector<uint8_t> ConfigurationDescriptorBytes() {
    // One configuration with one vendor-class interface and no endpoints besides 0.
    std::vector<uint8_t> bytes{9, 2};
    // 18 is the 9-byte configuration header plus the 9-byte interface descriptor that follows it.
    PutWord(bytes, 18);
    bytes.insert(bytes.end(), {1, 1, 0, 0x80, 50});
    bytes.insert(bytes.end(), {9, 4, 0, 0, 0, 0xFF, 0, 0, 0});
    return bytes;
}

std::vector<uint8_t> StringDescriptorBytes(const TEmulatedDeviceIdentity &identity, uint8_t index) {
    if (index == 0)
        return {4, 3, 0x09, 0x04}; // English (United States)
    const std::string *text = nullptr;
    if (index == ManufacturerString)
        text = &identity.Manufacturer;
    else if (index == ProductString)
        text = &identity.Product;
    else if (index == SerialString)
        text = &identity.SerialNumber;
    if (text == nullptr)
        return {};
    // 8-bit text as UTF-16LE, one code unit per byte; a descriptor holds at most 126 of them.
    const std::size_t units = std::min<std::size_t>(text->size(), 126);
    // The length still fits a byte at 126 units, because 2 + 252 = 254. For "42" this yields 6, 3,
    // '4', 0, '2', 0.
    std::vector<uint8_t> bytes{static_cast<uint8_t>(2 + 2 * units), 3};
    for (std::size_t i = 0; i < units; ++i)
        PutWord(bytes, static_cast<uint8_t>((*text)[i]));
    return bytes;
}
