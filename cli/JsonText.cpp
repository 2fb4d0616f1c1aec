#include "cli/JsonText.h"

#include <nlohmann/json.hpp>

std::string JsonText(const std::string &bytes) {
    // The JSON library's own UTF-8 check replaces each invalid byte; the result is the
    // string's dump without its quotes and escapes, decoded back.
    const std::string quoted = nlohmann::json(bytes).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return nlohmann::json::parse(quoted).get<std::string>();
}

std::string HexBytes(const std::string &bytes) {
    constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto value = static_cast<unsigned char>(c);
        hex += Digits[value >> 4];
        hex += Digits[value & 0xF];
    }
    return hex;
}
