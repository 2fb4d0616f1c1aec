#include "ThreadLastError.h"

#include <cerrno>

uint32_t ThreadLastErrorCode() { return static_cast<uint32_t>(errno); }

void SetThreadLastErrorCode(uint32_t code) { errno = static_cast<int>(code); }
