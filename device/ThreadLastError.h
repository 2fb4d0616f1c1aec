#pragma once

#include <cstdint>
#include <string>

// The calling thread's last-error code, where ResolveDeviceIndex leaves its reason: errno on
// POSIX systems, GetLastError on Windows. Read it right after the call, as later calls may
// change it.
uint32_t ThreadLastErrorCode();
void SetThreadLastErrorCode(uint32_t code);

// The system's own words for such a code (strerror; FormatMessage on Windows).
std::string SystemErrorText(uint32_t code);
// The same with the message's inserts (Windows' "%1") filled with insert, e.g. a file name.
std::string SystemErrorText(uint32_t code, const std::string &insert);
