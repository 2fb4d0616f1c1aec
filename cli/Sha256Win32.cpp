#include "Sha256.h"

#include <windows.h>

#include <bcrypt.h>

#include <cstdio>

std::string Sha256Hex(const std::string &bytes) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
        return {};
    unsigned char digest[32];
    const bool hashed = BCRYPT_SUCCESS(BCryptHash(algorithm, nullptr, 0,
                                                  reinterpret_cast<PUCHAR>(const_cast<char *>(bytes.data())),
                                                  static_cast<ULONG>(bytes.size()), digest, sizeof digest));
    BCryptCloseAlgorithmProvider(algorithm, 0);
    if (!hashed)
        return {};
    std::string hex;
    char pair[3];
    for (unsigned char value : digest) {
        std::snprintf(pair, sizeof pair, "%02x", value);
        hex += pair;
    }
    return hex;
}
