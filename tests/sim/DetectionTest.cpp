/*
 * Checks the simulated library's device detection through TVendorLibrary. A table of settings is
 * run through one resolve of the only device, a GetDevices rescan and a second resolve, and the
 * thread's last-error code is checked whenever a resolve fails. The remaining tests open devices
 * by explicit index, close and reopen slots, check how QueryDeviceInfo sizes and ends the name,
 * and show that unbinding drops the simulated state. With no settings, one device is attached.
 */
#include "tests/sim/SimTestFixture.h"

#include "tests/support/TestPlatform.h"

#include <cstring>

namespace {

// FirstErrno and SecondErrno are compared only when the matching result is DAVLUX_NO_DEVICE;
// Rescanned is the count GetDevices returns.
struct TDetectionCase {
    const char *Name;
    std::vector<std::pair<std::string, std::string>> Settings;
    // ResolveDeviceIndex(-3) before any GetDevices, GetDevices, then ResolveDeviceIndex(-3) again.
    uint32_t FirstResult;
    int FirstErrno;
    uint32_t Rescanned;
    uint32_t SecondResult;
    int SecondErrno;
};

const uint32_t None = DAVLUX_NO_DEVICE;

// Code 2 means no device and 52 means too many. DetectErrorUntilRescan shows that an injected
// error lasts only until GetDevices, after which the default single device resolves.
// DetectErrorBeforeCount shows that the error is reported ahead of the count, and once it clears,
// two devices give 52. A count that is not a number, or is negative, falls back to one device.
const TDetectionCase DetectionCases[] = {
    {"OneByDefault", {}, 0, 0, 1, 0, 0},
    {"NoneThenPluggedIn", {{"VORLIX_SIM_DEVICES", "0"}, {"VORLIX_SIM_DEVICES_AFTER_RESCAN", "1"}}, None, 2, 1, 0, 0},
    {"NoneStaysNone", {{"VORLIX_SIM_DEVICES", "0"}}, None, 2, 0, None, 2},
    {"TwoAreTooMany", {{"VORLIX_SIM_DEVICES", "2"}}, None, 52, 2, None, 52},
    {"TwoThenOne", {{"VORLIX_SIM_DEVICES", "2"}, {"VORLIX_SIM_DEVICES_AFTER_RESCAN", "1"}}, None, 52, 1, 0, 0},
    {"OneThenUnplugged", {{"VORLIX_SIM_DEVICES_AFTER_RESCAN", "0"}}, 0, 0, 0, None, 2},
    {"DetectErrorUntilRescan", {{"VORLIX_SIM_DETECT_ERROR", "31"}}, None, 31, 1, 0, 0},
    {"DetectErrorZero", {{"VORLIX_SIM_DETECT_ERROR", "0"}}, None, 0, 1, 0, 0},
    {"DetectErrorBeforeCount", {{"VORLIX_SIM_DETECT_ERROR", "13"}, {"VORLIX_SIM_DEVICES", "2"}}, None, 13, 2, None, 52},
    {"BadCountFallsBackToOne", {{"VORLIX_SIM_DEVICES", "two"}}, 0, 0, 1, 0, 0},
    {"NegativeCountFallsBackToOne", {{"VORLIX_SIM_DEVICES", "-1"}}, 0, 0, 1, 0, 0},
};

class DetectionTest : public SimTest, public ::testing::WithParamInterface<TDetectionCase> {};

// The last-error code is preset to a value no case expects, so an unset code shows.
void ExpectResolve(const TVendorLibrary &library, uint32_t result, int expectedErrno) {
    SetThreadLastErrorCode(12345);
    EXPECT_EQ(library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), result);
    // A successful resolve may leave any code, so the code is checked only on failure.
    if (result == DAVLUX_NO_DEVICE) {
        EXPECT_EQ(static_cast<int>(ThreadLastErrorCode()), expectedErrno);
    }
}

} // namespace

TEST_P(DetectionTest, ResolvesTheOnlyDeviceAcrossARescan) {
    const TDetectionCase &detection = GetParam();
    Configure(detection.Settings);
    {
        SCOPED_TRACE("before GetDevices");
        ExpectResolve(Library, detection.FirstResult, detection.FirstErrno);
    }
    EXPECT_EQ(Library.GetDevices(), detection.Rescanned);
    {
        SCOPED_TRACE("after GetDevices");
        ExpectResolve(Library, detection.SecondResult, detection.SecondErrno);
    }
    // The resolved device answers; a refused one stays closed.
    uint64_t serial = 0;
    // In OneThenUnplugged, slot 0 was opened by the first resolve, yet it answers INVALID_HANDLE
    // once the second resolve has failed.
    EXPECT_EQ(Library.GetDeviceSerialNumber(0, &serial),
              detection.SecondResult == 0 ? DAVLUX_STATUS_OK : DAVLUX_STATUS_INVALID_HANDLE);
}

// Each instance is named after its case's Name field.
INSTANTIATE_TEST_SUITE_P(Settings, DetectionTest, ::testing::ValuesIn(DetectionCases),
                         [](const auto &testCase) { return std::string(testCase.param.Name); });

TEST_F(SimTest, OpensDevicesByIndexBelowTheAttachedCount) {
    Configure({{"VORLIX_SIM_DEVICES", "3"}, {"VORLIX_SIM_DETECT_ERROR", "31"}});
    // A detection error only concerns the choice of the only device.
    EXPECT_EQ(Library.ResolveDeviceIndex(2), 2u);
    EXPECT_EQ(Library.ResolveDeviceIndex(0), 0u);
    // Index 31 is a slot number but not below the three attached devices, so it is refused like 32
    // and DAVLUX_NO_DEVICE, each with code 2.
    for (uint32_t index : {3u, 31u, 32u, DAVLUX_NO_DEVICE}) {
        SetThreadLastErrorCode(0);
        EXPECT_EQ(Library.ResolveDeviceIndex(index), DAVLUX_NO_DEVICE) << index;
        EXPECT_EQ(ThreadLastErrorCode(), 2u) << index;
    }
    uint64_t serial = 0;
    // Slot 1 is below the count but was never resolved, so it stays closed.
    EXPECT_EQ(Library.GetDeviceSerialNumber(1, &serial), DAVLUX_STATUS_INVALID_HANDLE);
    // Every device starts from the same default image; writes stay on the device written.
    ASSERT_EQ(WriteBytes(7664, {1, 2, 3, 4, 5, 6, 7, 8}, 2), DAVLUX_STATUS_OK);
    ASSERT_EQ(Library.GetDeviceSerialNumber(2, &serial), DAVLUX_STATUS_OK);
    // The eight bytes written at 7664 on device 2 come back as its serial, lowest byte first,
    // while device 0 keeps the default image's serial.
    EXPECT_EQ(serial, 0x0807060504030201u);
    ASSERT_EQ(Library.GetDeviceSerialNumber(0, &serial), DAVLUX_STATUS_OK);
    EXPECT_EQ(serial, 0x5A170C9321E47B08u);
}

TEST_F(SimTest, CloseDeviceEndsAccessUntilReopened) {
    ASSERT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
    ASSERT_EQ(WriteBytes(7680, {'h', 'i'}), DAVLUX_STATUS_OK);
    EXPECT_EQ(Library.CloseDevice(0), DAVLUX_STATUS_OK);
    EXPECT_EQ(Library.CloseDevice(0), DAVLUX_STATUS_OK) << "closing a closed device is fine";
    // Slot 5 was never opened and still closes without error; only an index past the 32 slots is
    // refused.
    EXPECT_EQ(Library.CloseDevice(5), DAVLUX_STATUS_OK);
    EXPECT_EQ(Library.CloseDevice(32), DAVLUX_STATUS_INVALID_HANDLE);
    uint32_t size = 2;
    uint8_t bytes[2] = {};
    EXPECT_EQ(Library.GenericVendorRead(0, EepromRequest, 7680, 0, &size, bytes), DAVLUX_STATUS_INVALID_HANDLE);
    // The EEPROM keeps its contents while the library stays loaded.
    ASSERT_EQ(Library.ResolveDeviceIndex(0), 0u);
    ASSERT_EQ(Library.GenericVendorRead(0, EepromRequest, 7680, 0, &size, bytes), DAVLUX_STATUS_OK);
    EXPECT_EQ(bytes[0], 'h');
    EXPECT_EQ(bytes[1], 'i');
}

TEST_F(SimTest, QueryDeviceInfoCopiesAtMostTheGivenSize) {
    Configure({{"VORLIX_SIM_PRODUCT", "TARQO Test Rig"}});
    char name[32];
    uint32_t nameSize = sizeof name;
    EXPECT_EQ(Library.QueryDeviceInfo(0, &nameSize, name), DAVLUX_STATUS_INVALID_HANDLE);
    ASSERT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);

    // Sizes for the 14-character name: 15 fits the name and its terminator, 14 fits the name only,
    // 5 cuts it to TARQO, and 0 copies nothing.
    struct {
        uint32_t Size;
        std::string Copied;
        bool Terminated;
    } const cases[] = {{32, "TARQO Test Rig", true},
                       {15, "TARQO Test Rig", true},
                       {14, "TARQO Test Rig", false},
                       {5, "TARQO", false},
                       {0, "", false}};
    for (const auto &sizing : cases) {
        // The '#' fill marks untouched bytes, so name[nameSize] shows whether a terminator was
        // written.
        std::memset(name, '#', sizeof name);
        nameSize = sizing.Size;
        ASSERT_EQ(Library.QueryDeviceInfo(0, &nameSize, name), DAVLUX_STATUS_OK) << sizing.Size;
        // On return, nameSize counts the characters copied, without the terminator.
        EXPECT_EQ(nameSize, sizing.Copied.size()) << sizing.Size;
        EXPECT_EQ(std::string(name, nameSize), sizing.Copied) << sizing.Size;
        EXPECT_EQ(name[nameSize], sizing.Terminated ? '\0' : '#') << sizing.Size;
    }
    // A null size or buffer is rejected, as is a null place for the serial.
    EXPECT_EQ(Library.QueryDeviceInfo(0, nullptr, name), DAVLUX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(Library.QueryDeviceInfo(0, &nameSize, nullptr), DAVLUX_STATUS_INVALID_PARAMETER);
    uint64_t *noSerial = nullptr;
    EXPECT_EQ(Library.GetDeviceSerialNumber(0, noSerial), DAVLUX_STATUS_INVALID_PARAMETER);
}

TEST_F(SimTest, QueryDeviceInfoCanReportASizePastTheNameOrFailUntouched) {
    Configure({{"VORLIX_SIM_PRODUCT", "TARQO"}, {"VORLIX_SIM_NAME_SIZE", "9"}});
    ASSERT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
    char name[16];
    std::memset(name, '#', sizeof name);
    uint32_t nameSize = sizeof name;
    ASSERT_EQ(Library.QueryDeviceInfo(0, &nameSize, name), DAVLUX_STATUS_OK);
    EXPECT_EQ(nameSize, 9u);
    // With a reported size of 9, the name is followed by its terminator, '~' in bytes 6 to 8 and a
    // terminator in byte 9, while byte 10 stays '#'.
    EXPECT_EQ(std::string(name, 11), std::string("TARQO\0~~~\0#", 11));
    // Never past the caller's size.
    nameSize = 4;
    ASSERT_EQ(Library.QueryDeviceInfo(0, &nameSize, name), DAVLUX_STATUS_OK);
    EXPECT_EQ(nameSize, 4u);

    // QUERY_STATUS makes QueryDeviceInfo return that status without writing the buffer.
    Configure({{"VORLIX_SIM_PRODUCT", "TARQO"}, {"VORLIX_SIM_QUERY_STATUS", "31"}});
    ASSERT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
    std::memset(name, '#', sizeof name);
    nameSize = sizeof name;
    EXPECT_EQ(Library.QueryDeviceInfo(0, &nameSize, name), 31u);
    EXPECT_EQ(nameSize, sizeof name) << "the size is left as it was";
    EXPECT_EQ(std::string(name, sizeof name), std::string(sizeof name, '#'));
}

TEST_F(SimTest, UnbindingUnloadsTheLibraryAndRebindingStartsFresh) {
    ASSERT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
    const std::vector<uint8_t> fresh = ReadEeprom();
    ASSERT_EQ(WriteBytes(7680, {0x00, 0x11}), DAVLUX_STATUS_OK);
    Library.Unbind();
    EXPECT_FALSE(LibraryIsLoaded(TVendorLibrary::FileName)) << "still loaded after unbinding";
    std::string error;
    ASSERT_TRUE(Library.Bind(TVendorLibrary::FileName, error)) << error;
    ASSERT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
    // Without an image file, unloading the library drops the write at 7680, and the rebound
    // library serves the default image again.
    EXPECT_EQ(ReadEeprom(), fresh);
}
