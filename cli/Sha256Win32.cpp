/*
 * Computes SHA-256 through CNG. The six bcrypt entries are looked up on the first call, then an
 * algorithm provider and a hash object are opened. The bytes are hashed into a 32-byte digest,
 * both handles are released, and the digest is written out as hex.
 */
#include "cli/Sha256.h"

#include "device/SystemLibraryEntry.h"

#include <windows.h>

#include <bcrypt.h>

#include <cstdio>

namespace {

// The CNG entries, from bcrypt.dll loaded at the first hash: info, which never hashes, does
// not pay for loading it.
template <typename TFunction> TFunction Cng(const char *entry) {
    return SystemLibraryEntry<TFunction>(L"bcrypt.dll", entry);
}

} // namespace

std::string Sha256Hex(const std::string &bytes) {
    // These are function-local statics, so bcrypt.dll is looked up once, on the first hash, and
    // later calls reuse the entries.
    static const auto openAlgorithmProvider =
        Cng<decltype(&BCryptOpenAlgorithmProvider)>("BCryptOpenAlgorithmProvider");
    static const auto closeAlgorithmProvider =
        Cng<decltype(&BCryptCloseAlgorithmProvider)>("BCryptCloseAlgorithmProvider");
    static const auto createHash = Cng<decltype(&BCryptCreateHash)>("BCryptCreateHash");
    static const auto hashData = Cng<decltype(&BCryptHashData)>("BCryptHashData");
    static const auto finishHash = Cng<decltype(&BCryptFinishHash)>("BCryptFinishHash");
    static const auto destroyHash = Cng<decltype(&BCryptDestroyHash)>("BCryptDestroyHash");
    if (!openAlgorithmProvider || !closeAlgorithmProvider || !createHash || !hashData || !finishHash || !destroyHash)
        return {};
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!BCRYPT_SUCCESS(openAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
        return {};
    // A hash object of its own (BCryptCreateHash, Windows Vista and later): the one-call
    // BCryptHash exists from Windows 10 only.
    unsigned char digest[32];
    BCRYPT_HASH_HANDLE hash = nullptr;
    // Each step runs only when the ones before it succeeded, so a failure falls through to the
    // cleanup below.
    bool hashed = BCRYPT_SUCCESS(createHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0));
    hashed = hashed && BCRYPT_SUCCESS(hashData(hash, reinterpret_cast<PUCHAR>(const_cast<char *>(bytes.data())),
                                               static_cast<ULONG>(bytes.size()), 0));
    hashed = hashed && BCRYPT_SUCCESS(finishHash(hash, digest, sizeof digest, 0));
    // The hash handle is destroyed only when one was created; the provider is closed whether or
    // not hashing succeeded.
    if (hash != nullptr)
        destroyHash(hash);
    closeAlgorithmProvider(algorithm, 0);
    if (!hashed)
        return {};
    std::string hex;
    // Holds two hex digits and the terminator; the 32 digest bytes give 64 characters.
    char pair[3];
    for (unsigned char value : digest) {
        std::snprintf(pair, sizeof pair, "%02x", value);
        hex += pair;
    }
    return hex;
}
