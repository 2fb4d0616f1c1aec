/*
 * Hashes with libmd's SHA256Data, which writes the hex digits; empty on failure.
 */
#include "cli/Sha256.h"

#include <sha2.h>

std::string Sha256Hex(const std::string &bytes) {
    char hex[SHA256_DIGEST_STRING_LENGTH];
    if (SHA256Data(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), hex) == nullptr)
        return {};
    return hex;
}
