/*
 * Builds each identity line by putting a fixed label before the text DisplayText renders for the
 * name, serial or mode.
 */
#include "text/IdentityText.h"

#include "text/DisplayText.h"

std::string NameLine(const std::string &nameText) { return "Found " + nameText; }

std::string SerialLine(uint64_t serialNumber) { return "SN: " + SerialToText(serialNumber); }

std::string ModeLine(uint8_t mode) { return "EEPROM Mode: " + ModeToText(mode); }
