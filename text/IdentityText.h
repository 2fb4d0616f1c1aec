#pragma once

// The device's identity lines, rendered in this one place from the values the device gave, for
// every pane and console that shows them: "Found " + name, "SN: " + serial text, "EEPROM Mode: "
// + mode text.

#include <cstdint>
#include <string>

std::string NameLine(const std::string &nameText);
std::string SerialLine(uint64_t serialNumber);
std::string ModeLine(uint8_t mode);
