#pragma once

// The device's texts in JSON. They are 8-bit texts (a name may hold any byte); each byte is
// taken as the character of that code (Latin-1) and written in UTF-8, as JSON needs.

#include <string>

std::string JsonText(const std::string &bytes);
