#pragma once

// Times as the reports and the file names give them, in UTC to the millisecond.

#include <cstdint>
#include <string>

struct TUtcTime {
    int64_t Milliseconds = 0; // since 1970-01-01T00:00:00Z
};

TUtcTime UtcNow();
// "2026-12-16T13:50:07.123Z"
std::string IsoText(TUtcTime time);
// "20261216T135007.123Z", for file names.
std::string CompactText(TUtcTime time);
