#include "RandomSource.h"

#include <sys/random.h>

#include <cerrno>
#include <random>

void FillRandom(uint8_t *buffer, std::size_t length) {
    std::size_t filled = 0;
    while (filled < length) {
        const ssize_t got = getrandom(buffer + filled, length - filled, 0);
        if (got > 0) {
            filled += static_cast<std::size_t>(got);
        } else if (got < 0 && errno != EINTR) {
            break;
        }
    }
    if (filled == length)
        return;
    // getrandom unavailable: std::random_device draws from the same OS source by other means.
    std::random_device device;
    while (filled < length) {
        auto word = device();
        for (int i = 0; i < 4 && filled < length; ++i, word >>= 8)
            buffer[filled++] = static_cast<uint8_t>(word & 0xFFu);
    }
}
