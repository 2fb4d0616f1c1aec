#pragma once

// The device's texts in JSON: the same text the identity lines show, taken as UTF-8 where its
// bytes are valid UTF-8, each invalid byte replaced by U+FFFD; and the raw bytes in hex beside
// it, so that nothing is lost.

#include "text/HexBytes.h"

#include <string>

std::string JsonText(const std::string &bytes);
