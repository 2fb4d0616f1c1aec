#include "cli/RecordId.h"

#include "eeprom/SystemRandom.h"

#include <cstdint>

std::string NewRecordId() {
    uint8_t bytes[16];
    if (FillFromSystemRandom(bytes, sizeof bytes) != sizeof bytes)
        return {};
    // The version (4: random) in the high nibble of byte 6, the variant (10xx) in byte 8.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    static const char Digits[] = "0123456789abcdef";
    std::string id;
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            id += '-';
        id += Digits[bytes[i] >> 4];
        id += Digits[bytes[i] & 0x0F];
    }
    return id;
}
