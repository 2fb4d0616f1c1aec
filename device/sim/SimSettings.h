#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The environment variables the simulator reads, each named once here: the settings reader
// takes them by these names, and a test that must start from defaults clears every one.
constexpr const char *SimDevicesSetting = "VORLIX_SIM_DEVICES";
constexpr const char *SimDevicesAfterRescanSetting = "VORLIX_SIM_DEVICES_AFTER_RESCAN";
constexpr const char *SimDetectErrorSetting = "VORLIX_SIM_DETECT_ERROR";
constexpr const char *SimProductSetting = "VORLIX_SIM_PRODUCT";
constexpr const char *SimNameSizeSetting = "VORLIX_SIM_NAME_SIZE";
constexpr const char *SimQueryStatusSetting = "VORLIX_SIM_QUERY_STATUS";
constexpr const char *SimImageSetting = "VORLIX_SIM_IMAGE";
constexpr const char *SimModeSetting = "VORLIX_SIM_MODE";
constexpr const char *SimSerialSetting = "VORLIX_SIM_SERIAL";
constexpr const char *SimReadStatusSetting = "VORLIX_SIM_READ_STATUS";
constexpr const char *SimFailingReadsSetting = "VORLIX_SIM_FAILING_READS";
constexpr const char *SimWriteStatusSetting = "VORLIX_SIM_WRITE_STATUS";
constexpr const char *SimReadLimitSetting = "VORLIX_SIM_READ_LIMIT";
constexpr const char *SimUnplugAfterWritesSetting = "VORLIX_SIM_UNPLUG_AFTER_WRITES";
constexpr const char *SimProtectSetting = "VORLIX_SIM_PROTECT";
constexpr const char *SimPageWriteUsSetting = "VORLIX_SIM_PAGE_WRITE_US";
constexpr const char *SimCallLogSetting = "VORLIX_SIM_CALL_LOG";
constexpr const char *SimSequenceSetting = "VORLIX_SIM_SEQUENCE";
constexpr const char *SimSequenceTimesSetting = "VORLIX_SIM_SEQUENCE_TIMES";
constexpr const char *SimSettingNames[] = {
    SimDevicesSetting,   SimDevicesAfterRescanSetting, SimDetectErrorSetting,   SimProductSetting,
    SimNameSizeSetting,  SimQueryStatusSetting,        SimImageSetting,         SimModeSetting,
    SimSerialSetting,    SimReadStatusSetting,         SimFailingReadsSetting,  SimWriteStatusSetting,
    SimReadLimitSetting, SimUnplugAfterWritesSetting,  SimProtectSetting,       SimPageWriteUsSetting,
    SimCallLogSetting,   SimSequenceSetting,           SimSequenceTimesSetting,
};

// One device of a sequence: attached in turn, each with its own serial number and image file.
struct TSimSequenceDevice {
    uint64_t Serial = 0;
    std::string ImagePath; // empty: the image lives in memory only
    // How many rescans find it still plugged in before one unplugs it ("SERIAL@N"): 0, the
    // default, unplugs it at the first rescan after it was found.
    uint64_t PluggedRescans = 0;
};

// The simulated device's behaviour, taken from VORLIX_SIM_* environment variables.
struct TSimSettings {
    uint32_t Devices = 1;
    uint32_t DevicesAfterRescan = 1;
    bool HasDetectError = false;
    int DetectErrno = 0;
    std::string Product = "TARQO USB-EE Simulated Device";
    bool HasNameSize = false;
    uint32_t NameSize = 0; // the name size QueryDeviceInfo reports, whatever the product's length
    uint32_t QueryStatus = 0;
    std::string ImagePath; // empty: the image lives in memory only
    uint8_t Mode = 0xC2;
    uint64_t Serial = 0x5A170C9321E47B08u;
    uint32_t ReadStatus = 0;
    // Which reads ReadStatus fails, as ranges of read numbers counted from 1; empty: every read.
    std::vector<std::pair<uint64_t, uint64_t>> FailingReads;
    uint32_t WriteStatus = 0;
    bool HasReadLimit = false;
    uint32_t ReadLimit = 0;
    bool HasUnplugAfterWrites = false;
    uint64_t UnplugAfterWrites = 0;
    bool HasProtect = false;
    uint32_t ProtectFirst = 0;
    uint32_t ProtectLast = 0;
    uint64_t PageWriteMicroseconds = 0;
    std::string CallLogPath;
    // When set, these devices replace Devices and DevicesAfterRescan: the first is attached at
    // start, and each rescan unplugs the attached one (once its PluggedRescans have passed) or,
    // when none is attached, plugs in the next.
    std::vector<TSimSequenceDevice> Sequence;
    // When set with Sequence, the clock decides instead of the rescans: device i of the sequence
    // is attached, as a rescan finds, while the system clock (milliseconds since the Unix epoch)
    // is in [first, second] of window i; a device without a window is never attached.
    std::vector<std::pair<uint64_t, uint64_t>> SequenceTimes;
};

// Reads the settings from the environment. An unset or empty variable keeps its default; a bad
// value is reported on stderr, naming the variable, and also keeps the default.
TSimSettings LoadSimSettings();
