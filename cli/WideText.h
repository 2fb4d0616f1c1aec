#pragma once

// UTF-8 text to and from the wide characters of the Windows API.

#include <string>

std::wstring WideText(const std::string &utf8);
std::string Utf8Text(const wchar_t *wide);
std::string Utf8Text(const std::wstring &wide);
