#include "text/DisplayText.h"

#include <algorithm>

char HexDigit(uint8_t n) {
    const int digit = n & 0x0F;
    return static_cast<char>(digit < 10 ? '0' + digit : digit + 0x37);
}

std::string BytesToHex(const uint8_t *bytes, std::size_t length) {
    std::string text(3 * length, ' ');
    for (std::size_t i = 0; i < length; ++i) {
        text[3 * i] = HexDigit(static_cast<uint8_t>(bytes[i] >> 4));
        text[3 * i + 1] = HexDigit(bytes[i]);
    }
    return text;
}

std::string BytesToHex(const std::string &bytes) {
    return BytesToHex(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

std::string SerialToText(uint64_t value) {
    std::string text = "XXXX-XXXX-XXXX-XXXX";
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        if (*it != 'X')
            continue;
        *it = HexDigit(static_cast<uint8_t>(value & 0xFF));
        value >>= 4;
    }
    return text;
}

std::string ModeToText(uint8_t mode) {
    switch (mode) {
    case 0xC0:
        return "C0 (plain)";
    case 0xC2:
        return "C2 (firmware)";
    case 0x00:
        return "00 (erased)";
    default:
        return HexText(mode, 2) + " (???)";
    }
}

std::string NameToText(const char *name, std::size_t size) {
    std::string text(name, std::find(name, name + size, '\0'));
    for (char &c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x20 || code == 0x7F)
            c = ' ';
    }
    return text;
}

std::string DecimalText(uint32_t value) { return std::to_string(value); }

std::string HexText(uint64_t value, int width) {
    std::string digits;
    do {
        digits.insert(digits.begin(), HexDigit(static_cast<uint8_t>(value & 0x0F)));
        value >>= 4;
    } while (value != 0);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return digits;
}
