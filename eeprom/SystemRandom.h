#pragma once

#include <cstddef>
#include <cstdint>

// Fills buffer from the system's own generator (getrandom; BCryptGenRandom on Windows) and
// returns how many bytes it got: fewer than length only when the generator refused.
std::size_t FillFromSystemRandom(uint8_t *buffer, std::size_t length);
