#include "cli/JsonText.h"

#include <nlohmann/json.hpp>

std::string JsonText(const std::string &bytes) {
    // The JSON library's own UTF-8 check replaces each invalid byte; the result is the
    // string's dump without its quotes and escapes, decoded back.
    const std::string quoted = nlohmann::json(bytes).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return nlohmann::json::parse(quoted).get<std::string>();
}
