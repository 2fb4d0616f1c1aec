#pragma once

// The one device a front end works on, the same object for the Qt window, the Windows window
// and the command line: it finds the device (the front end supplies the retry question), keeps
// its record (the values the device gave, and their texts), and runs the commands on it, keeping
// the record up to date. Front ends differ only in how they show and ask.

#include "device/VendorLibrary.h"
#include "eeprom/EepromAccess.h"
#include "eeprom/EraseCommand.h"
#include "eeprom/Panes.h"
#include "session/DeviceData.h"
#include "session/DeviceDetection.h"

#include <cstdint>
#include <string>
#include <vector>

class THeldDevice {
public:
    // record is the front end's device record, which the held device fills and keeps.
    THeldDevice(const TVendorLibrary &library, TDeviceData &record) : library_(library), record_(record) {}

    // Finds the one device (askRetry answers each failed detection) and reads its identity into
    // the record. False when askRetry gave up.
    bool Open(const TRetryQuestion &askRetry);
    // Takes the device at index, found by a detection of the front end's own, and reads its
    // identity.
    void Adopt(uint32_t index);

    const TDeviceData &Record() const { return record_; }
    const TVendorLibrary &Library() const { return library_; }
    TEepromDevice Eeprom() const { return {library_, record_.DeviceIndex}; }

    // "Found ...", "SN: ...", "EEPROM Mode: ...".
    std::vector<std::string> IdentityLines() const;
    // The identity lines and an empty line at the top of DeviceMemo.
    void InsertIdentityLines(TPanes &panes) const;

    // "Erase Checked Regions": the ticked regions, the mode fix-up decided from the mode byte.
    TEraseOutcome Erase(TPanes &panes);
    // The ticked regions written back from an EEPROMSize-byte image.
    TEraseOutcome Restore(TPanes &panes, const std::vector<uint8_t> &image);
    // "Display contents of EEPROM": the dump line in memoDebug.
    void Dump(TPanes &panes) const;
    // All EEPROMSize bytes; a failed or short read is a failure, activity names the command in
    // its line.
    bool ReadImage(std::vector<uint8_t> &image, const std::string &activity, TEepromFailure &failure) const;

private:
    const TVendorLibrary &library_;
    TDeviceData &record_;
};

// The window's start-up on the held device: finds it, puts the identity lines above the caution
// text, and in debug mode shows memoDebug too. False when askRetry gave up: the window is then
// never shown.
bool OpenHeldDevice(TPanes &panes, THeldDevice &device, const TRetryQuestion &askRetry, bool debugMode);
