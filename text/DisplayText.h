#pragma once

// Pure renderings of numbers as the texts the user sees. Texts are strings of 8-bit
// characters; byte strings may hold any byte value, the zero byte included.

#include <cstdint>
#include <string>

// The character for the low four bits of n: "0".."9", "A".."F".
char HexDigit(uint8_t n);
// Each byte as two uppercase hex digits followed by one space: {0xC2, 0x47} gives "C2 47 ".
std::string BytesToHex(const std::string &bytes);
std::string BytesToHex(const uint8_t *bytes, std::size_t length);
// The 16 hex digits of value in four groups joined by hyphens: "0123-4567-89AB-CDEF".
std::string SerialToText(uint64_t value);
// The EEPROM mode byte as text: "C0 (plain)", "C2 (firmware)", "00 (erased)" or "XX (???)".
std::string ModeToText(uint8_t mode);
// Decimal digits of value, no sign, no leading zeros.
std::string DecimalText(uint32_t value);
// A name the device reported in a buffer of size bytes, as text: cut at the first NUL, each
// control character (below 0x20, and 0x7F) shown as a space, so that it stays on its line.
std::string NameToText(const char *name, std::size_t size);
// Uppercase hex digits of value, left-padded with "0" to at least width digits.
std::string HexText(uint64_t value, int width);
