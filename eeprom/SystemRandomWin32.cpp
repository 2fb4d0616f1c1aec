/*
 * Fills the buffer from BCryptGenRandom, bound lazily from bcrypt.dll, in chunks a ULONG can hold.
 */
#include "eeprom/SystemRandom.h"

#include "device/SystemLibraryEntry.h"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <climits>

std::size_t FillFromSystemRandom(uint8_t *buffer, std::size_t length) {
    // bcrypt is loaded at the first erase, not at every start.
    static const auto genRandom = SystemLibraryEntry<decltype(&BCryptGenRandom)>(L"bcrypt.dll", "BCryptGenRandom");
    std::size_t filled = 0;
    // If the entry was not bound, the loop never runs and 0 is returned.
    while (genRandom != nullptr && filled < length) {
        // A ULONG length caps each call.
        const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(length - filled, ULONG_MAX));
        if (!BCRYPT_SUCCESS(genRandom(nullptr, buffer + filled, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
            break;
        filled += chunk;
    }
    return filled;
}
