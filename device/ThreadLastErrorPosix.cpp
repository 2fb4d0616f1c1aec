/*
 * Carries the thread's last-error code in errno, which C keeps per thread, and takes its words
 * from strerror.
 */
#include "device/ThreadLastError.h"

#include <cerrno>
#include <cstring>

uint32_t ThreadLastErrorCode() { return static_cast<uint32_t>(errno); }

void SetThreadLastErrorCode(uint32_t code) { errno = static_cast<int>(code); }

std::string SystemErrorText(uint32_t code) { return std::strerror(static_cast<int>(code)); }

// strerror's texts have no inserts.
std::string SystemErrorText(uint32_t code, const std::string &) { return SystemErrorText(code); }
