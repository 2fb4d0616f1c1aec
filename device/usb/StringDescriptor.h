#pragma once

// String descriptors and the texts taken from them.

#include <cstdint>
#include <string>

struct libusb_device_handle;

// Reads string descriptor stringIndex in the device's first language as 8-bit text: each
// UTF-16 code unit below 256 becomes that byte, any other becomes '?'. Index 0 (no string)
// gives empty text. Returns 0 or a negative libusb error code.
int ReadStringDescriptor(libusb_device_handle *handle, uint8_t stringIndex, std::string &text);

// The serial number text read as hexadecimal: separators '-', ':', '.' and spaces are skipped;
// 1 to 16 hex digits must remain, and nothing else. Returns false for any other text.
bool ParseHexSerial(const std::string &text, uint64_t &serial);
