#pragma once

// What the end-to-end tests put on the emulated device: an EEPROM image whose bytes are
// nonzero and differ from their neighbours, so every region shows whether it was written,
// with mode C2 at address 0; and the serial string descriptor the library reads as hex.

#include "tests/usb/EmulatedUsbDevice.h"

#include <cstdint>
#include <vector>

constexpr const char *KnownSerialDescriptor = "5A170C9321E47B08";

inline std::vector<uint8_t> KnownEepromImage() {
    std::vector<uint8_t> image(TEmulatedUsbDevice::EepromSize);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>((i * 131 + 7) % 255 + 1);
    image[0] = 0xC2;
    return image;
}
