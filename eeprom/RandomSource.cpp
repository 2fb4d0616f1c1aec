#include "eeprom/RandomSource.h"

#include "eeprom/SystemRandom.h"

#include <random>

void FillRandom(uint8_t *buffer, std::size_t length) {
    std::size_t filled = FillFromSystemRandom(buffer, length);
    // The system generator refused: std::random_device draws from the same OS source by other means.
    std::random_device device;
    while (filled < length) {
        auto word = device();
        for (int i = 0; i < 4 && filled < length; ++i, word >>= 8)
            buffer[filled++] = static_cast<uint8_t>(word & 0xFFu);
    }
}
