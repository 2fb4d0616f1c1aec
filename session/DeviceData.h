#pragma once

#include <cstdint>
#include <string>

// What the program knows of the one attached device: the values it gave and the texts they are
// shown as. Read from the device once at start; afterwards the commands keep the values up to
// date by computation, and the held device renders the texts from them.
struct TDeviceData {
    uint32_t DeviceIndex = 0;
    std::string DeviceName;
    // The serial number as GetDeviceSerialNumber gave it (0 when it filled nothing).
    uint64_t SerialNumber = 0;
    // The EEPROM mode byte at ModeByte; FF when it could not be read.
    uint8_t Mode = 0xFF;
    std::string SerialText;
    std::string ModeText;
    // The start-up read of the EEPROM mode byte failed: ModeText shows "FF (???)" without the
    // byte being known, until an erase of the bulk area reads it.
    bool ModeReadFailed = false;
};
