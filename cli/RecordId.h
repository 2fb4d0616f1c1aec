#pragma once

// The id of one record: a random UUID (version 4, RFC 9562), 36 lower-case characters in the
// 8-4-4-4-12 form, from the system's random source, so that two records of one unit are told
// apart by more than their file names.

#include <string>

// Empty when the system's random source refused.
std::string NewRecordId();
