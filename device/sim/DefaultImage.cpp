/*
 * Builds a fresh EEPROM image as one vector. The vector starts as 0xFF everywhere, then gets the
 * mode byte and fixed tail at 0, a magic, version and length header at 8, and a pseudo-random
 * payload from 16 up to the serial. After that come the serial, its FNV-1a hash, and the user
 * text. Every step indexes the vector directly, so SimEepromSize must reach past the end of the
 * user text at 7680.
 */
#include "device/sim/DefaultImage.h"

#include <cstring>

namespace {

constexpr uint32_t BulkAddress = 8;
constexpr uint32_t BulkEnd = SimSerialAddress;
constexpr uint32_t SerialCheckAddress = SimSerialAddress + 8;
constexpr uint32_t UserAddress = 7680;

// Vendor id, product id and release after the mode byte, little-endian like USB descriptors.
constexpr uint8_t PlugAndPlayTail[7] = {0x5D, 0x2F, 0x01, 0xEE, 0x03, 0x01, 0x00};
constexpr char FirmwareMagic[4] = {'T', 'Q', 'F', 'W'};
constexpr char UserText[] = "Vorlix demo user data";

void PutLittleEndian(std::vector<uint8_t> &image, uint32_t address, uint64_t value, unsigned bytes) {
    for (unsigned i = 0; i < bytes; ++i)
        image[address + i] = static_cast<uint8_t>(value >> (8 * i));
}

// 64-bit FNV-1a: gives the serial a hash-like companion block.
uint64_t Fnv1a(const uint8_t *data, size_t size) {
    uint64_t hash = 0xCBF29CE484222325u;
    for (size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 0x100000001B3u;
    }
    return hash;
}

void FillFirmware(std::vector<uint8_t> &image) {
    std::memcpy(&image[BulkAddress], FirmwareMagic, sizeof FirmwareMagic);
    PutLittleEndian(image, BulkAddress + 4, 0x0103, 2); // firmware version 1.3
    const uint32_t payloadAddress = BulkAddress + 8;
    // Payload length: 7664 - 16 = 7648 bytes, which fits the two-byte field.
    PutLittleEndian(image, BulkAddress + 6, BulkEnd - payloadAddress, 2);
    // A fixed-seed LCG, so every fresh image holds the same bytes.
    uint32_t state = 0x2545F491u;
    for (uint32_t address = payloadAddress; address < BulkEnd; ++address) {
        state = state * 1664525u + 1013904223u;
        // Only the top byte of each LCG state goes into the image.
        image[address] = static_cast<uint8_t>(state >> 24);
    }
}

} // namespace

std::vector<uint8_t> BuildDefaultImage(uint8_t mode, uint64_t serial) {
    std::vector<uint8_t> image(SimEepromSize, 0xFF);
    image[0] = mode;
    std::memcpy(&image[1], PlugAndPlayTail, sizeof PlugAndPlayTail);
    FillFirmware(image);
    PutLittleEndian(image, SimSerialAddress, serial, 8);
    PutLittleEndian(image, SerialCheckAddress, Fnv1a(&image[SimSerialAddress], 8), 8);
    // The terminating zero is left out, so the 21 text bytes are followed by the 0xFF fill.
    std::memcpy(&image[UserAddress], UserText, sizeof UserText - 1);
    return image;
}
