#pragma once

#include <string>

// A system message as the program shows it: each insert sequence of the message (%1 to %99,
// with or without a !format! part) replaced by insert, %n by a space, %% by %, and the text
// cut at %0; then trailing spaces, line ends and full stops cut. So no "%1" is ever shown.
std::string ExpandMessageInserts(const std::string &message, const std::string &insert);
