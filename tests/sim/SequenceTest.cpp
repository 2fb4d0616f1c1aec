// A sequence of devices: the first attached at start, each rescan unplugging the attached one
// (once the rescans it stays plugged for have passed) or plugging in the next, each device with
// its own serial number and image file; or, with time windows, each attached (as a rescan
// finds) while the clock is in its window.

#include "tests/sim/SimTestFixture.h"

#include <chrono>
#include <thread>

namespace {

class SequenceTest : public SimTest {
protected:
    uint64_t Serial() {
        uint64_t serial = 0;
        EXPECT_EQ(Library.GetDeviceSerialNumber(0, &serial), DAVLUX_STATUS_OK);
        return serial;
    }
};

TEST_F(SequenceTest, DevicesComeAndGoOneAfterAnotherAtRescans) {
    const std::string first = TempPath("first.bin");
    const std::string second = TempPath("second.bin");
    Configure({{"VORLIX_SIM_SEQUENCE", "1111222233334444=" + first + ",AAAABBBBCCCCDDDD=" + second},
               {"VORLIX_SIM_DEVICES", "2"}});

    ASSERT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
    EXPECT_EQ(Serial(), 0x1111222233334444u);
    ASSERT_EQ(WriteBytes(7680, {1, 2, 3}), DAVLUX_STATUS_OK);

    // Unplugged: nothing attached, the held index is gone.
    EXPECT_EQ(Library.GetDevices(), 0u);
    EXPECT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), DAVLUX_NO_DEVICE);
    EXPECT_EQ(ThreadLastErrorCode(), static_cast<uint32_t>(DAVLUX_ERRNO_NO_DEVICE));
    EXPECT_EQ(WriteBytes(7680, {9}), DAVLUX_STATUS_INVALID_HANDLE);

    // The next device, with its own image.
    EXPECT_EQ(Library.GetDevices(), 1u);
    ASSERT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
    EXPECT_EQ(Serial(), 0xAAAABBBBCCCCDDDDu);
    EXPECT_NE(ReadEeprom()[7680], 1);

    // After the last one is unplugged, no more come.
    EXPECT_EQ(Library.GetDevices(), 0u);
    EXPECT_EQ(Library.GetDevices(), 0u);
    EXPECT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), DAVLUX_NO_DEVICE);

    const std::vector<uint8_t> firstImage = ReadFileBytes(first);
    ASSERT_EQ(firstImage.size(), EepromBytes);
    EXPECT_EQ(std::vector<uint8_t>(firstImage.begin() + 7680, firstImage.begin() + 7683),
              (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(ReadFileBytes(second).size(), EepromBytes);
}

TEST_F(SequenceTest, AUnitStaysPluggedInForItsRescans) {
    Configure({{"VORLIX_SIM_SEQUENCE", "1111@2,AAAA@0,BBBB"}});
    ASSERT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
    EXPECT_EQ(Serial(), 0x1111u);
    // Two rescans still find it; the third unplugs it, the fourth plugs in the next.
    for (const uint32_t attached : {1u, 1u, 0u, 1u}) {
        SCOPED_TRACE(attached);
        EXPECT_EQ(Library.GetDevices(), attached);
    }
    ASSERT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
    EXPECT_EQ(Serial(), 0xAAAAu);
    // @0 is the plain entry: the next rescan unplugs it.
    EXPECT_EQ(Library.GetDevices(), 0u);
    EXPECT_EQ(Library.GetDevices(), 1u);
    ASSERT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
    EXPECT_EQ(Serial(), 0xBBBBu);
    EXPECT_EQ(Library.GetDevices(), 0u);
}

TEST_F(SequenceTest, BadListKeepsTheSingleDevice) {
    for (const char *list : {"1111=a.bin,not-hex", "1111@x", "1111@", "1111@-1=a.bin"}) {
        SCOPED_TRACE(list);
        Configure({{"VORLIX_SIM_SEQUENCE", list}, {"VORLIX_SIM_SERIAL", "42"}});
        ASSERT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
        EXPECT_EQ(Serial(), 0x42u);
        EXPECT_EQ(Library.GetDevices(), 1u);
    }
}

// Milliseconds since the Unix epoch on the system clock, as the windows count them.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TEST_F(SequenceTest, TimeWindowsDecideWhichDeviceARescanFinds) {
    // The first unit from 300 ms to 600 ms from now, the second from 900 ms to 1200 ms.
    const int64_t start = NowMs();
    const auto window = [&](int from, int to) {
        return std::to_string(start + from) + "-" + std::to_string(start + to);
    };
    Configure({{"VORLIX_SIM_SEQUENCE", "1111222233334444,AAAABBBBCCCCDDDD"},
               {"VORLIX_SIM_SEQUENCE_TIMES", window(300, 600) + "," + window(900, 1200)}});
    const auto at = [&](int ms) {
        std::this_thread::sleep_until(std::chrono::system_clock::time_point(std::chrono::milliseconds(start + ms)));
    };

    // Before the first window: none, whatever the number of rescans.
    EXPECT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), DAVLUX_NO_DEVICE);
    EXPECT_EQ(Library.GetDevices(), 0u);
    EXPECT_EQ(Library.GetDevices(), 0u);
    at(400);
    // In it: the first unit, which stays over rescans, with what was written to it.
    EXPECT_EQ(Library.GetDevices(), 1u);
    ASSERT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
    EXPECT_EQ(Serial(), 0x1111222233334444u);
    ASSERT_EQ(WriteBytes(7680, {1, 2, 3}), DAVLUX_STATUS_OK);
    EXPECT_EQ(Library.GetDevices(), 1u);
    ASSERT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
    EXPECT_EQ(ReadEeprom()[7680], 1);
    at(700);
    // Between the windows the rescan finds none; the held index is gone.
    EXPECT_EQ(Library.GetDevices(), 0u);
    EXPECT_EQ(WriteBytes(7680, {9}), DAVLUX_STATUS_INVALID_HANDLE);
    at(1000);
    // The second unit, with an image of its own.
    EXPECT_EQ(Library.GetDevices(), 1u);
    ASSERT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
    EXPECT_EQ(Serial(), 0xAAAABBBBCCCCDDDDu);
    EXPECT_NE(ReadEeprom()[7680], 1);
    at(1300);
    EXPECT_EQ(Library.GetDevices(), 0u);
}

} // namespace
