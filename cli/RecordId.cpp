#include "cli/RecordId.h"

#include "eeprom/SystemRandom.h"

#include <cstdint>
#include <cstdio>

std::string NewRecordId() {
    uint8_t bytes[16];
    if (FillFromSystemRandom(bytes, sizeof bytes) != sizeof bytes)
        return {};
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80); // the RFC 4122 variant
    std::string text;
    char hex[3];
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
        text += hex;
    }
    return text;
}
