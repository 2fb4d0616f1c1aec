#include "SystemRandom.h"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <climits>

std::size_t FillFromSystemRandom(uint8_t *buffer, std::size_t length) {
    std::size_t filled = 0;
    while (filled < length) {
        const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(length - filled, ULONG_MAX));
        if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, buffer + filled, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
            break;
        filled += chunk;
    }
    return filled;
}
