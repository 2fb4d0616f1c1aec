/*
 * Models the vendor device behind one process-wide TSimulator. Every public call takes Mutex,
 * loads the settings on first use and appends a line to the call log. It then answers from the
 * settings and from an EEPROM image per slot, held in memory or backed by a file. Attached counts
 * the devices the last rescan found; with a sequence it is 0 or 1, and SequencePosition picks the
 * device, advanced by rescans through PluggedRescansSeen or chosen by clock windows.
 * ResolveDeviceIndex opens a slot and builds its image lazily, and later calls need the slot open.
 * Reads and writes are numbered from 1 for failure ranges and the unplug threshold.
 */
#include "device/sim/Simulator.h"

#include "device/davlux.h"
#include "device/sim/DefaultImage.h"
#include "device/sim/ImageFileSystem.h"
#include "text/HexBytes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Used only to count the pages a write touches for its modelled write time.
constexpr uint32_t PageSize = 32;
// The one vendor request the device answers: EEPROM access, byte address in the value field.
constexpr uint8_t EepromRequest = EEPROMRequest;

// Builds a log line of the entry followed by space-separated numbers: Fields("ResolveDeviceIndex",
// {0}) gives "ResolveDeviceIndex 0".
std::string Fields(const char *entry, std::initializer_list<uint64_t> numbers) {
    std::string line = entry;
    for (uint64_t number : numbers)
        line += ' ' + std::to_string(number);
    return line;
}

// Address 30 and size 4 end at byte 33: 33/32 - 30/32 + 1 = 2 pages. Needs size of at least 1,
// which CheckTransferLocked ensures before the only caller.
uint32_t PagesTouched(uint32_t address, uint32_t size) {
    return (address + size - 1) / PageSize - address / PageSize + 1;
}

} // namespace

TSimulator &Simulator() {
    // A function-local static is built on first call, and C++ makes that construction thread-safe.
    static TSimulator simulator;
    return simulator;
}

// The caller holds Mutex. This resets all run state along with the settings, and Attached starts
// at Devices, or at 1 for a sequence, which the clock may then set to 0.
void TSimulator::LoadLocked() {
    Settings = LoadSimSettings();
    Log.Open(Settings.CallLogPath);
    Attached = Settings.Sequence.empty() ? Settings.Devices : 1;
    SequencePosition = 0;
    PluggedRescansSeen = 0;
    if (!Settings.Sequence.empty() && !Settings.SequenceTimes.empty())
        AttachByClockLocked();
    // The detect error applies only until the first rescan, which disarms it.
    DetectErrorArmed = Settings.HasDetectError;
    WritesDone = 0;
    ReadsDone = 0;
    Open.fill(false);
    // Dropping every image releases any image file; the next open rebuilds it.
    for (auto &image : Images)
        image.reset();
    Loaded = true;
}

void TSimulator::EnsureLoadedLocked() {
    if (!Loaded)
        LoadLocked();
}

void TSimulator::Reload() {
    std::lock_guard<std::mutex> lock(Mutex);
    LoadLocked();
}

// An image is built only when the slot has none, so a memory image lasts across close and reopen.
int TSimulator::OpenLocked(uint32_t index) {
    if (!Images[index]) {
        auto image = std::make_unique<TEepromImage>();
        // A device of a sequence has its own serial number and image file.
        const TSimSequenceDevice *inSequence =
            Settings.Sequence.empty() ? nullptr : &Settings.Sequence[SequencePosition];
        const uint64_t serial = inSequence != nullptr ? inSequence->Serial : Settings.Serial;
        const std::string &imagePath = inSequence != nullptr ? inSequence->ImagePath : Settings.ImagePath;
        std::vector<uint8_t> defaultBytes = BuildDefaultImage(Settings.Mode, serial);
        // Only the first device is backed by the image file; others keep a fresh image in memory.
        if (index == 0 && !imagePath.empty()) {
            std::string error;
            const int failure = image->UseFile(imagePath, defaultBytes, error);
            if (failure != 0) {
                std::fprintf(stderr, "libdavlux (simulated): %s\n", error.c_str());
                // An image problem must not pass for "no device" or "too many devices".
                return failure == DAVLUX_ERRNO_NO_DEVICE || failure == DAVLUX_ERRNO_TOO_MANY ? ImageFileIoError
                                                                                             : failure;
            }
        } else {
            image->UseMemory(std::move(defaultBytes));
        }
        // On failure the slot keeps no image and stays closed, so the next resolve tries the file
        // again.
        Images[index] = std::move(image);
    }
    Open[index] = true;
    return 0;
}

void TSimulator::CloseLocked(uint32_t index) {
    Open[index] = false;
    // A closed device lets go of its image file; opening it again reads the file afresh.
    if (Images[index] && Images[index]->IsFileBacked())
        Images[index].reset();
}

uint32_t TSimulator::ResolveDeviceIndex(uint32_t index, int &error) {
    std::lock_guard<std::mutex> lock(Mutex);
    EnsureLoadedLocked();
    Log.Append(Fields("ResolveDeviceIndex", {index}));
    // The only-device request needs exactly one attached device. An armed detect error takes
    // precedence over the count.
    if (index == DAVLUX_ONLY_DEVICE) {
        if (DetectErrorArmed) {
            error = Settings.DetectErrno;
            return DAVLUX_NO_DEVICE;
        }
        if (Attached == 0) {
            error = DAVLUX_ERRNO_NO_DEVICE;
            return DAVLUX_NO_DEVICE;
        }
        if (Attached > 1) {
            error = DAVLUX_ERRNO_TOO_MANY;
            return DAVLUX_NO_DEVICE;
        }
        index = 0;
    }
    // Slots caps Attached, so an index past either gives no device.
    if (index >= std::min(Attached, Slots)) {
        error = DAVLUX_ERRNO_NO_DEVICE;
        return DAVLUX_NO_DEVICE;
    }
    error = OpenLocked(index);
    return error == 0 ? index : DAVLUX_NO_DEVICE;
}

uint32_t TSimulator::GetDevices() {
    std::lock_guard<std::mutex> lock(Mutex);
    EnsureLoadedLocked();
    Log.Append("GetDevices");
    // There are four cases: clock windows, a plain count, a sequence device still attached, and a
    // sequence with none attached. With PluggedRescans 1, the first rescan only counts and the
    // second unplugs, so the third plugs in the next device. The last device stays unplugged.
    if (!Settings.Sequence.empty() && !Settings.SequenceTimes.empty()) {
        AttachByClockLocked();
    } else if (Settings.Sequence.empty()) {
        Attached = Settings.DevicesAfterRescan;
    } else if (Attached > 0) {
        if (PluggedRescansSeen < Settings.Sequence[SequencePosition].PluggedRescans)
            ++PluggedRescansSeen;
        else
            Attached = 0;
    } else if (SequencePosition + 1 < Settings.Sequence.size()) {
        // The next device of the sequence is plugged in: a fresh image of its own.
        ++SequencePosition;
        // The new device starts its own rescan count.
        PluggedRescansSeen = 0;
        Images[0].reset();
        Attached = 1;
    }
    // Any rescan ends the injected detect error, whichever case ran.
    DetectErrorArmed = false;
    // Devices no longer attached cannot stay open.
    for (uint32_t slot = Attached; slot < Slots; ++slot)
        CloseLocked(slot);
    return Attached;
}

void TSimulator::AttachByClockLocked() {
    const auto now = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    Attached = 0;
    // Extra windows or devices beyond the shorter list are ignored. The first window holding now
    // wins, and both ends are inclusive.
    const std::size_t windows = std::min(Settings.Sequence.size(), Settings.SequenceTimes.size());
    for (std::size_t position = 0; position < windows; ++position) {
        const auto &[plugged, unplugged] = Settings.SequenceTimes[position];
        if (now < plugged || now > unplugged)
            continue;
        // Another device than the last one: a fresh image of its own.
        if (position != SequencePosition)
            Images[0].reset();
        SequencePosition = position;
        Attached = 1;
        return;
    }
}

uint32_t TSimulator::CloseDevice(uint32_t index) {
    std::lock_guard<std::mutex> lock(Mutex);
    EnsureLoadedLocked();
    Log.Append(Fields("DAVLUX_CloseDevice", {index}));
    // Any slot below Slots is accepted, whether it is open or not.
    if (index >= Slots)
        return DAVLUX_STATUS_INVALID_HANDLE;
    CloseLocked(index);
    return DAVLUX_STATUS_OK;
}

uint32_t TSimulator::QueryDeviceInfo(uint32_t index, uint32_t *nameSize, char *name) {
    std::lock_guard<std::mutex> lock(Mutex);
    EnsureLoadedLocked();
    Log.Append(Fields("QueryDeviceInfo", {index}));
    if (!IsOpenLocked(index))
        return DAVLUX_STATUS_INVALID_HANDLE;
    if (nameSize == nullptr || name == nullptr)
        return DAVLUX_STATUS_INVALID_PARAMETER;
    // A failing query touches neither the size nor the name.
    if (Settings.QueryStatus != 0)
        return Settings.QueryStatus;
    const std::string &product = Settings.Product;
    // The reported size is NameSize, when set, or the product's length, clipped to the caller's
    // buffer either way. With a 20-character product, a 64-byte buffer and NameSize 30, reported
    // is 30 and copied is 20. name[20] gets NUL, 21 to 29 get '~', and name[30] gets NUL.
    const uint32_t reported = Settings.HasNameSize ? std::min(Settings.NameSize, *nameSize)
                                                   : static_cast<uint32_t>(std::min<size_t>(product.size(), *nameSize));
    const uint32_t copied = static_cast<uint32_t>(std::min<size_t>(product.size(), reported));
    std::memcpy(name, product.data(), copied);
    // A size reported past the name covers a NUL and then stale bytes.
    for (uint32_t at = copied; at < reported; ++at)
        name[at] = at == copied ? '\0' : '~';
    // A terminating NUL is written only when the buffer has room past the reported size.
    if (reported < *nameSize)
        name[reported] = '\0';
    *nameSize = reported;
    return DAVLUX_STATUS_OK;
}

uint32_t TSimulator::GetDeviceSerialNumber(uint32_t index, uint64_t *serial) {
    std::lock_guard<std::mutex> lock(Mutex);
    EnsureLoadedLocked();
    Log.Append(Fields("GetDeviceSerialNumber", {index}));
    if (!IsOpenLocked(index))
        return DAVLUX_STATUS_INVALID_HANDLE;
    if (serial == nullptr)
        return DAVLUX_STATUS_INVALID_PARAMETER;
    // The serial is read little-endian from the image itself, so it follows writes to those bytes
    // rather than the settings.
    const uint8_t *bytes = Images[index]->Bytes() + SimSerialAddress;
    uint64_t value = 0;
    for (unsigned i = 0; i < 8; ++i)
        value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    *serial = value;
    return DAVLUX_STATUS_OK;
}

bool TSimulator::IsUnpluggedLocked() const {
    // WritesDone rises only after this check. With UnplugAfterWrites 2, writes one and two pass
    // and the third sees the device unplugged; 0 unplugs it from the start.
    return Settings.HasUnplugAfterWrites && WritesDone >= Settings.UnplugAfterWrites;
}

bool TSimulator::ReadFailsLocked() const {
    if (Settings.ReadStatus == 0)
        return false;
    if (Settings.FailingReads.empty())
        return true;
    // ReadsDone already counts the current read, so the first read is number 1.
    return std::any_of(Settings.FailingReads.begin(), Settings.FailingReads.end(),
                       [this](const auto &range) { return range.first <= ReadsDone && ReadsDone <= range.second; });
}

uint32_t TSimulator::CheckTransferLocked(uint8_t request, uint16_t value, uint16_t indexField, uint32_t size) const {
    // The device stalls any request but the EEPROM one, and any EEPROM request with an index.
    if (request != EepromRequest || indexField != 0)
        return DAVLUX_STATUS_GEN_FAILURE;
    // Widening to 64 bits keeps value plus size from wrapping: value 65535 with the largest 32-bit
    // size still compares correctly.
    if (size == 0 || uint64_t{value} + size > SimEepromSize)
        return DAVLUX_STATUS_INVALID_PARAMETER;
    if (IsUnpluggedLocked())
        return DAVLUX_STATUS_NOT_CONNECTED;
    return DAVLUX_STATUS_OK;
}

uint32_t TSimulator::GenericVendorRead(uint32_t index, uint8_t request, uint16_t value, uint16_t indexField,
                                       uint32_t *size, uint8_t *buffer) {
    std::lock_guard<std::mutex> lock(Mutex);
    EnsureLoadedLocked();
    Log.Append(Fields("GenericVendorRead", {index, request, value, indexField, size != nullptr ? *size : 0u}));
    if (!IsOpenLocked(index))
        return DAVLUX_STATUS_INVALID_HANDLE;
    if (size == nullptr || buffer == nullptr)
        return DAVLUX_STATUS_INVALID_PARAMETER;
    if (const uint32_t status = CheckTransferLocked(request, value, indexField, *size))
        return status;
    // The count rises only for transfers that passed the checks, so refused ones take no number.
    ++ReadsDone;
    if (ReadFailsLocked())
        return Settings.ReadStatus;
    // A short read: fewer bytes than asked, the count in size, and success.
    if (Settings.HasReadLimit)
        *size = std::min(*size, Settings.ReadLimit);
    std::memcpy(buffer, Images[index]->Bytes() + value, *size);
    return DAVLUX_STATUS_OK;
}

uint32_t TSimulator::GenericVendorWrite(uint32_t index, uint8_t request, uint16_t value, uint16_t indexField,
                                        uint32_t size, const uint8_t *data) {
    uint64_t sleepMicroseconds = 0;
    {
        std::lock_guard<std::mutex> lock(Mutex);
        EnsureLoadedLocked();
        // No write is longer than the EEPROM, so the logged data stops there.
        const uint32_t logged = data != nullptr ? std::min(size, SimEepromSize) : 0u;
        Log.Append(Fields("GenericVendorWrite", {index, request, value, indexField, size}) + ' ' +
                   HexBytes(data, logged, THexLetters::Upper));
        if (!IsOpenLocked(index))
            return DAVLUX_STATUS_INVALID_HANDLE;
        if (data == nullptr)
            return DAVLUX_STATUS_INVALID_PARAMETER;
        if (const uint32_t status = CheckTransferLocked(request, value, indexField, size))
            return status;
        // The count rises before WriteStatus, so injected failures still count toward unplugging.
        ++WritesDone;
        if (Settings.WriteStatus != 0)
            return Settings.WriteStatus;
        if (!Images[index]->Write(value, data, size, Settings.HasProtect, Settings.ProtectFirst,
                                  Settings.ProtectLast)) {
            std::fprintf(stderr, "libdavlux (simulated): VORLIX_SIM_IMAGE: %s: write failed: %s\n",
                         Settings.ImagePath.c_str(), std::strerror(errno));
            return DAVLUX_STATUS_WRITE_FAULT;
        }
        // 100 microseconds a page for address 30 and size 4 gives 2 pages, which is 200
        // microseconds.
        sleepMicroseconds = Settings.PageWriteMicroseconds * PagesTouched(value, size);
    }
    // The modelled write time runs outside the lock, as the caller sees it either way.
    if (sleepMicroseconds > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(sleepMicroseconds));
    return DAVLUX_STATUS_OK;
}
