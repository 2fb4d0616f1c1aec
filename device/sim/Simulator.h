#pragma once

#include "device/sim/CallLog.h"
#include "device/sim/EepromImage.h"
#include "device/sim/SimSettings.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

// The simulated devices behind the vendor entries: which are attached and open, their EEPROM
// images, and the configured faults. Every call is serialised on one mutex.
class TSimulator {
public:
    static constexpr uint32_t Slots = 32;

    // The errno for a failed ResolveDeviceIndex comes back in error.
    uint32_t ResolveDeviceIndex(uint32_t index, int &error);
    uint32_t GetDevices();
    uint32_t CloseDevice(uint32_t index);
    uint32_t QueryDeviceInfo(uint32_t index, uint32_t *nameSize, char *name);
    uint32_t GetDeviceSerialNumber(uint32_t index, uint64_t *serial);
    uint32_t GenericVendorRead(uint32_t index, uint8_t request, uint16_t value, uint16_t indexField, uint32_t *size,
                               uint8_t *buffer);
    uint32_t GenericVendorWrite(uint32_t index, uint8_t request, uint16_t value, uint16_t indexField, uint32_t size,
                                const uint8_t *data);
    void Reload();

private:
    void LoadLocked();
    void EnsureLoadedLocked();
    // Opens device index (below the attached count); returns 0 or the errno of the failure.
    int OpenLocked(uint32_t index);
    void CloseLocked(uint32_t index);
    bool IsOpenLocked(uint32_t index) const { return index < Slots && Open[index]; }
    bool IsUnpluggedLocked() const;
    // Attaches the device of the sequence whose time window holds the clock's time, if any.
    void AttachByClockLocked();
    // Whether the read just counted fails with the configured read status.
    bool ReadFailsLocked() const;
    // The request checks shared by reads and writes; 0 when the transfer may go ahead.
    uint32_t CheckTransferLocked(uint8_t request, uint16_t value, uint16_t indexField, uint32_t size) const;

    std::mutex Mutex;
    bool Loaded = false;
    TSimSettings Settings;
    TCallLog Log;
    uint32_t Attached = 0;
    // The device of Settings.Sequence that is (or was last) attached.
    std::size_t SequencePosition = 0;
    // The rescans that have found that device still plugged in.
    uint64_t PluggedRescansSeen = 0;
    bool DetectErrorArmed = false;
    uint64_t WritesDone = 0;
    uint64_t ReadsDone = 0;
    std::array<bool, Slots> Open{};
    std::array<std::unique_ptr<TEepromImage>, Slots> Images;
};

TSimulator &Simulator();
