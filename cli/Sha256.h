#pragma once

// The SHA-256 of bytes, as 64 lower-case hex digits: the fingerprint of a backup in the
// erasure report. One file per platform behind this header: Sha256Posix.cpp (libmd, linked
// in), Sha256Win32.cpp (the system's CNG, bcrypt, loaded only when a hash is made).

#include <string>

std::string Sha256Hex(const std::string &bytes);
