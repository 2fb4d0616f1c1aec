#pragma once

#include <cstddef>
#include <cstdint>

// Fills buffer with bytes from the operating system's random source, so every call is
// independent of the clock and of earlier calls.
void FillRandom(uint8_t *buffer, std::size_t length);
