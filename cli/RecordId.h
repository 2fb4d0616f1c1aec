#pragma once

// A record's id: a random UUID (version 4), lower-case, 8-4-4-4-12 hex digits, from the
// system's random source. Empty when the system gave no random bytes.

#include <string>

std::string NewRecordId();
