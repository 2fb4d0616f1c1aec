#include "Sha256.h"

#include <windows.h>

#include <bcrypt.h>

#include <cstdio>

std::string Sha256Hex(const std::string &bytes) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
        return {};
    // A hash object of its own (BCryptCreateHash, Windows Vista and later): the one-call
    // BCryptHash exists from Windows 10 only.
    unsigned char digest[32];
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool hashed = BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0));
    hashed = hashed && BCRYPT_SUCCESS(BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char *>(bytes.data())),
                                                     static_cast<ULONG>(bytes.size()), 0));
    hashed = hashed && BCRYPT_SUCCESS(BCryptFinishHash(hash, digest, sizeof digest, 0));
    if (hash != nullptr)
        BCryptDestroyHash(hash);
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
