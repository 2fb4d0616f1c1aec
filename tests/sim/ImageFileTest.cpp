/*
 * Tests the simulator's EEPROM image file. A missing file is created as the default image, with
 * the mode byte at 0, a bulk area at 8 to 7663, the serial at 7664 and user text at 7680. Writes
 * reach the file at once and survive a reload, while a file of the wrong size is refused and left
 * untouched. Bad mode and serial settings fall back to the defaults, an image in a missing folder
 * reports its own error code, and two loaded copies of the library take turns on one image. Each
 * test resolves the only device through Library and compares ReadEeprom with the file's bytes read
 * directly.
 */
#include "tests/sim/ImageFileFixture.h"
#include "tests/support/OtherProgram.h"

#include <algorithm>
#include <cerrno>
#include <set>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// What detection reports for an image in a missing folder: the system's own code on Windows;
// here ENOENT, which would read as "no device", so the simulator gives EIO instead. And the
// codes of an image held by another program and of a file of the wrong size.
#ifdef _WIN32
constexpr uint32_t MissingFolder = ERROR_PATH_NOT_FOUND;
constexpr uint32_t MissingFolderReported = ERROR_PATH_NOT_FOUND;
constexpr uint32_t ImageBusy = ERROR_BUSY;
constexpr uint32_t ImageWrongSize = ERROR_INVALID_DATA;
#else
constexpr uint32_t MissingFolder = ENOENT;
constexpr uint32_t MissingFolderReported = EIO;
constexpr uint32_t ImageBusy = EBUSY;
constexpr uint32_t ImageWrongSize = EINVAL;
#endif

} // namespace

TEST_F(ImageFileTest, CreatesAMissingFileWithTheDefaultImage) {
    // The serial is given with a 0x prefix here and without one below; both runs must yield the
    // same image, so both forms parse to the same value.
    UseImage({{"VORLIX_SIM_MODE", "c0"}, {"VORLIX_SIM_SERIAL", "0x1122334455667788"}});
    // The device is resolved before the file is read, since the test expects the file to exist
    // after detection.
    ASSERT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
    const std::vector<uint8_t> file = ReadFileBytes(ImagePath());
    ASSERT_EQ(file.size(), EepromBytes);
    EXPECT_EQ(ReadEeprom(), file);

    EXPECT_EQ(file[0], 0xC0) << "mode byte";
    const std::vector<uint8_t> bulk(file.begin() + 8, file.begin() + 7664);
    // More than 200 distinct values out of 256 rules out a blank or filled area.
    EXPECT_GT(std::set<uint8_t>(bulk.begin(), bulk.end()).size(), 200u) << "firmware-like bulk area";
    // GetDeviceSerialNumber must agree with the eight bytes stored at 7664.
    EXPECT_EQ(LittleEndianAt(file, 7664), 0x1122334455667788u);
    uint64_t serial = 0;
    ASSERT_EQ(Library.GetDeviceSerialNumber(0, &serial), DAVLUX_STATUS_OK);
    EXPECT_EQ(serial, 0x1122334455667788u);
    const std::string userText = "Vorlix demo user data";
    EXPECT_EQ(std::string(file.begin() + 7680, file.begin() + 7680 + static_cast<long>(userText.size())), userText);
    EXPECT_EQ(file.back(), 0xFF);

    // The memory-only image is the same default image, mode and serial aside.
    Configure({{"VORLIX_SIM_MODE", "c0"}, {"VORLIX_SIM_SERIAL", "1122334455667788"}});
    ASSERT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
    EXPECT_EQ(ReadEeprom(), file);
    // With no settings the mode is 0xC2 and the serial 0x5A170C9321E47B08, yet the bulk area
    // matches the file, so mode and serial change only their own bytes.
    Configure({});
    ASSERT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
    const std::vector<uint8_t> standard = ReadEeprom();
    EXPECT_EQ(standard[0], 0xC2);
    EXPECT_EQ(LittleEndianAt(standard, 7664), 0x5A170C9321E47B08u);
    EXPECT_TRUE(std::equal(standard.begin() + 8, standard.begin() + 7664, file.begin() + 8)) << "same bulk area";
}

TEST_F(ImageFileTest, WritesLandInTheFileAndSurviveAReload) {
    UseImage();
    ASSERT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
    // Starting from the whole created file also checks that the bytes no write touched stay
    // unchanged.
    std::vector<uint8_t> expected = ReadFileBytes(ImagePath());
    const std::vector<uint8_t> edges = {0xDE, 0xAD};
    const std::vector<uint8_t> block(64, 0x5C);
    ASSERT_EQ(WriteBytes(0, edges), DAVLUX_STATUS_OK);
    // Two bytes at 8190 reach the last address 8191, and the write at 0 covers the first.
    ASSERT_EQ(WriteBytes(8190, edges), DAVLUX_STATUS_OK);
    ASSERT_EQ(WriteBytes(7700, block), DAVLUX_STATUS_OK);
    std::copy(edges.begin(), edges.end(), expected.begin());
    std::copy(edges.begin(), edges.end(), expected.begin() + 8190);
    std::copy(block.begin(), block.end(), expected.begin() + 7700);
    // The file is read before any close or reload, so each write must already be on disk.
    EXPECT_EQ(ReadFileBytes(ImagePath()), expected) << "every write is in the file at once";

    // The file exists now, so mode 00 is ignored: byte 0 stays 0xDE rather than 0x00.
    UseImage({{"VORLIX_SIM_MODE", "00"}}); // the mode only shapes a newly created image
    ASSERT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
    EXPECT_EQ(ReadEeprom(), expected);
}

TEST_F(ImageFileTest, RefusesAnImageOfTheWrongSize) {
    // Empty, one byte short, one byte over and double size are all refused; only 8192 bytes are
    // taken.
    for (size_t size : {size_t{0}, size_t{8191}, size_t{8193}, size_t{16384}}) {
        SCOPED_TRACE(size);
        const std::vector<uint8_t> contents(size, 0x42);
        WriteFileBytes(ImagePath(), contents);
        UseImage();
        // Zeroing first means the code checked below was set by this detection and is not a
        // leftover.
        SetThreadLastErrorCode(0);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), DAVLUX_NO_DEVICE);
        EXPECT_EQ(ThreadLastErrorCode(), ImageWrongSize);
        EXPECT_NE(::testing::internal::GetCapturedStderr().find(ImagePath()), std::string::npos)
            << "the message names the image file";
        // A second resolve, by index 0, fails the same way, so a refusal is not cleared by the
        // first attempt.
        EXPECT_EQ(Library.ResolveDeviceIndex(0), DAVLUX_NO_DEVICE);
        EXPECT_EQ(ThreadLastErrorCode(), ImageWrongSize);
        EXPECT_EQ(ReadFileBytes(ImagePath()), contents) << "the file is left as it was";
    }
}

TEST_F(ImageFileTest, BadModeAndSerialFallBackToTheDefaults) {
    ::testing::internal::CaptureStderr();
    // "1C2" has three hex digits, more than one byte holds, and the serial has 18 digits, more
    // than 16 fit in 64 bits; both are named in a message and replaced by 0xC2 and the default
    // serial.
    UseImage({{"VORLIX_SIM_MODE", "1C2"}, {"VORLIX_SIM_SERIAL", "5A170C9321E47B08FF"}});
    const std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("VORLIX_SIM_MODE"), std::string::npos) << messages;
    EXPECT_NE(messages.find("VORLIX_SIM_SERIAL"), std::string::npos) << messages;
    ASSERT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
    const std::vector<uint8_t> file = ReadFileBytes(ImagePath());
    ASSERT_EQ(file.size(), EepromBytes);
    EXPECT_EQ(file[0], 0xC2);
    EXPECT_EQ(LittleEndianAt(file, 7664), 0x5A170C9321E47B08u);
}

TEST_F(ImageFileTest, ImageInAMissingFolderIsNeitherNoDeviceNorTooMany) {
    const std::string path = TempPath("no-such-folder/eeprom.bin");
    Configure({{"VORLIX_SIM_IMAGE", path}});
    // The rescan between the two attempts must not change the outcome: the same code and message
    // come back.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SetThreadLastErrorCode(0);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), DAVLUX_NO_DEVICE);
        EXPECT_EQ(ThreadLastErrorCode(), MissingFolderReported);
        const std::string messages = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(messages.find(path + ": cannot be created: " + SystemErrorText(MissingFolder)), std::string::npos)
            << messages;
        Library.GetDevices();
    }
}

TEST_F(ImageFileTest, TwoProgramsOnOneImageTakeTurns) {
    UseImage();
    ASSERT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
    // Written before the other copy loads, so it can only see these bytes through the shared file.
    ASSERT_EQ(WriteBytes(7680, {0x11, 0x22, 0x33}), DAVLUX_STATUS_OK);
    TOtherProgram other;
    ASSERT_EQ(other.SetupError(), "");

    // While this one holds the device, the other finds it busy.
    SetThreadLastErrorCode(0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(other.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), DAVLUX_NO_DEVICE);
    EXPECT_EQ(ThreadLastErrorCode(), ImageBusy);
    const std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find(ImagePath() + " is in use by another program"), std::string::npos) << messages;

    // Closed here, the other opens it and sees what this one wrote.
    ASSERT_EQ(Library.CloseDevice(0), DAVLUX_STATUS_OK);
    // The other copy rescans first, then resolves index 0 and reads the three bytes back.
    other.GetDevices();
    ASSERT_EQ(other.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
    uint8_t bytes[3] = {};
    uint32_t size = 3;
    ASSERT_EQ(other.GenericVendorRead(0, EepromRequest, 7680, 0, &size, bytes), DAVLUX_STATUS_OK);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 3), (std::vector<uint8_t>{0x11, 0x22, 0x33}));
    // The other copy writes bytes[2], 0x33, over the 0x11 at 7680; the final check expects this
    // value.
    ASSERT_EQ(other.GenericVendorWrite(0, EepromRequest, 7680, 0, 1, bytes + 2), DAVLUX_STATUS_OK);

    SetThreadLastErrorCode(0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), DAVLUX_NO_DEVICE);
    // Read before anything else runs: on Windows any later call may reset the code.
    const uint32_t busy = ThreadLastErrorCode();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(busy, ImageBusy);

    // Unloading the other's library lets go too; reopened here, the image is read afresh.
    other.Unload();
    // Reopened after the other copy unloads, this side reads 0x33 at 7680, the other's write, not
    // the 0x11 it wrote itself.
    ASSERT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
    const std::vector<uint8_t> eeprom = ReadEeprom();
    EXPECT_EQ(eeprom[7680], 0x33);
    EXPECT_EQ(eeprom, ReadFileBytes(ImagePath()));
}
