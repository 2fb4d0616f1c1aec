// vorlix-cli as its own process on libdavlux.so from device/usb and one emulated device: the
// identity, the default erase and the dump, through real libusb. The child process reaches
// the emulated device through umockdev's preload, which it inherits with the environment.

#include "tests/support/CliProcess.h"
#include "tests/usb/KnownEeprom.h"
#include "tests/usb/UsbLibraryFixture.h"
#include "text/DisplayText.h"

#include <algorithm>

namespace {

using TImage = std::vector<uint8_t>;

// The lines the CLI prints for one erased region: its heading, then the four overwrite passes in
// the order they run.
std::vector<std::string> RegionOutputLines(const std::string &heading) {
    return {heading, " ... pass 1 of 4 (random)", " ... pass 2 of 4 (zeros)", " ... pass 3 of 4 (ones)",
            " ... pass 4 of 4 (factory state)"};
}

// Each test starts with one listed device that carries KnownSerialDescriptor and the known image;
// Initial stays as the baseline the erase is checked against.
class TCliEndToEndTest : public TUsbLibraryTest {
protected:
    void SetUp() override {
        TUsbLibraryTest::SetUp();
        Device = &Bus.AddDevice(ListedDevice(KnownSerialDescriptor));
        Device->SetEeprom(Initial);
    }

    const TImage Initial = KnownEepromImage();
    TEmulatedUsbDevice *Device = nullptr;
};

// The three runs share one device and must run in this order: info sees it untouched, erase
// changes it, and dump must show exactly what erase left.
TEST_F(TCliEndToEndTest, InfoDefaultEraseAndDumpOnTheEmulatedDevice) {
    const std::vector<std::string> identity{"Found " + ListedDevice().Product, "SN: 5A17-0C93-21E4-7B08",
                                            "EEPROM Mode: C2 (firmware)"};
    const TCliResult info = RunCli({"info"});
    ASSERT_EQ(info.ExitCode, 0) << info.Err;
    EXPECT_EQ(OutputLines(info.Out), identity);

    const TCliResult erase = RunCli({"erase"});
    EXPECT_EQ(erase.ExitCode, 0) << erase.Err;
    // erase first prints the same identity lines as info, then the firmware region, then the user
    // area, then Done.
    std::vector<std::string> expected = identity;
    for (const char *heading : {"Erasing Firmware...", "Erasing User Area..."}) {
        const std::vector<std::string> lines = RegionOutputLines(heading);
        expected.insert(expected.end(), lines.begin(), lines.end());
    }
    expected.push_back("Done.");
    EXPECT_EQ(OutputLines(erase.Out), expected);
    const TImage image = Device->Eeprom();
    // After erase, byte 0 becomes 0xC0, bytes 1 to 7 and 7664 to 7679 keep their initial values,
    // and bytes 8 to 7663 and 7680 to the end read zero.
    EXPECT_EQ(image[0], 0xC0);
    EXPECT_TRUE(std::equal(image.begin() + 1, image.begin() + 8, Initial.begin() + 1));
    EXPECT_TRUE(std::all_of(image.begin() + 8, image.begin() + 7664, [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::equal(image.begin() + 7664, image.begin() + 7680, Initial.begin() + 7664));
    EXPECT_TRUE(std::all_of(image.begin() + 7680, image.end(), [](uint8_t b) { return b == 0; }));

    const TCliResult dump = RunCli({"dump"});
    EXPECT_EQ(dump.ExitCode, 0) << dump.Err;
    // dump prints the whole image as BytesToHex text, three characters per byte, followed by one
    // newline.
    EXPECT_EQ(dump.Out, BytesToHex(image.data(), image.size()) + "\n");
}

} // namespace
