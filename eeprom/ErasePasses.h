#pragma once

// The writes an erase gives each region, in order, written down once: the erase runs them, and
// the dry run and the report name them from here.

#include <cstdint>
#include <iterator>

struct TErasePass {
    const char *Name;         // as the report and the dry run name it
    const char *ProgressLine; // the line DeviceMemo shows as the pass starts
    bool Random;              // fresh random bytes; otherwise Fill in every byte
    uint8_t Fill;
};

constexpr TErasePass ErasePasses[] = {
    {"random", " ... pass 1 of 4 (random)", true, 0x00},
    {"zeros", " ... pass 2 of 4 (zeros)", false, 0x00},
    {"ones", " ... pass 3 of 4 (ones)", false, 0xFF},
    {"zeros", " ... pass 4 of 4 (factory state)", false, 0x00},
};

// The writes of each region.
constexpr int ErasePassCount = static_cast<int>(std::size(ErasePasses));
