#pragma once

// Bytes as two hex digits each, no separator: the simulator's call log ("C247", upper case)
// and the JSON's raw device texts ("c247", lower case). Header only, so that the simulated
// library, which links nothing of the program, renders them with the same code.

#include <cstddef>
#include <cstdint>
#include <string>

enum class THexLetters { Upper, Lower };

inline std::string HexBytes(const uint8_t *bytes, std::size_t length, THexLetters letters) {
    const char *digits = letters == THexLetters::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 0x0F];
    }
    return hex;
}

inline std::string HexBytes(const std::string &bytes, THexLetters letters) {
    return HexBytes(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), letters);
}
