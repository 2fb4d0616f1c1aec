/*
 * Fills the buffer with getrandom calls until it is full or a call fails for a reason other than
 * EINTR.
 */
#include "eeprom/SystemRandom.h"

#include <sys/random.h>

#include <cerrno>

std::size_t FillFromSystemRandom(uint8_t *buffer, std::size_t length) {
    std::size_t filled = 0;
    while (filled < length) {
        const ssize_t got = getrandom(buffer + filled, length - filled, 0);
        if (got > 0)
            filled += static_cast<std::size_t>(got);
        else if (got < 0 && errno != EINTR)
            break;
    }
    return filled;
}
