#pragma once

#include <cstdint>
#include <string>

// What the program knows of the one attached device. Read from the device once at start;
// afterwards the erase command keeps SerialText and ModeText up to date by computation.
struct TDeviceData {
    uint32_t DeviceIndex = 0;
    std::string DeviceName;
    std::string SerialText;
    std::string ModeText;
    // The start-up read of the EEPROM mode byte failed: ModeText shows "FF (???)" without the
    // byte being known, until an erase of the bulk area reads it.
    bool ModeReadFailed = false;
};

extern TDeviceData DeviceData;
