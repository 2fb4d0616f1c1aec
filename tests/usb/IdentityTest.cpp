// The product name and serial number as the window reads and shows them.

#include "tests/usb/UsbLibraryFixture.h"
#include "text/DisplayText.h"

#include <cstring>

namespace {

constexpr uint32_t NameBufferSize = 260;

// The buffer is filled with '#' so that bytes the library did not write show up; the result is
// exactly the nameSize bytes reported.
std::string QueryName(const TVendorLibrary &library, uint32_t index, uint32_t capacity, uint32_t &status) {
    char name[NameBufferSize];
    std::memset(name, '#', sizeof name);
    uint32_t nameSize = capacity;
    status = library.QueryDeviceInfo(index, &nameSize, name);
    EXPECT_LE(nameSize, capacity);
    return std::string(name, nameSize);
}

struct TSerialCase {
    const char *Name;
    const char *SerialString;
    uint32_t Status;
    const char *WindowText;
};

// Names the case in test output.
void PrintTo(const TSerialCase &testCase, std::ostream *stream) { *stream << testCase.Name; }

class TSerialTest : public TUsbLibraryTest, public ::testing::WithParamInterface<TSerialCase> {};

TEST_P(TSerialTest, ReadsTheSerialStringAsHexadecimal) {
    Bus.AddDevice(ListedDevice(GetParam().SerialString));
    const uint32_t index = OpenOnlyDevice();
    // Every failing case expects all zeros in the window text, so the call must overwrite the
    // 0xFFFF it starts with.
    uint64_t serial = 0xFFFF;
    EXPECT_EQ(Library.GetDeviceSerialNumber(index, &serial), GetParam().Status);
    EXPECT_EQ(SerialToText(serial), GetParam().WindowText);
}

// The window text is always 16 uppercase digits in groups of four: "2A" is padded with zeros on
// the left, and each failure shows as zero.
INSTANTIATE_TEST_SUITE_P(
    SerialStrings, TSerialTest,
    ::testing::Values(TSerialCase{"SixteenDigits", "0123456789ABCDEF", DAVLUX_STATUS_OK, "0123-4567-89AB-CDEF"},
                      TSerialCase{"LowerCaseGrouped", "fedc-ba98-7654-3210", DAVLUX_STATUS_OK, "FEDC-BA98-7654-3210"},
                      TSerialCase{"FewDigits", "2A", DAVLUX_STATUS_OK, "0000-0000-0000-002A"},
                      TSerialCase{"NotHexadecimal", "SN-XYZ", DAVLUX_STATUS_READ_FAULT, "0000-0000-0000-0000"},
                      TSerialCase{"SeventeenDigits", "10123456789ABCDEF", DAVLUX_STATUS_READ_FAULT,
                                  "0000-0000-0000-0000"},
                      TSerialCase{"Empty", "", DAVLUX_STATUS_READ_FAULT, "0000-0000-0000-0000"}),
    [](const ::testing::TestParamInfo<TSerialCase> &param) { return std::string(param.param.Name); });

TEST_F(TUsbLibraryTest, ProductNameIsTheProductStringAsEightBitText) {
    TEmulatedDeviceIdentity identity = ListedDevice();
    identity.Product = "TARQO Ger\xE4t \xFF"; // Latin-1 characters pass through as their bytes
    Bus.AddDevice(identity);
    const uint32_t index = OpenOnlyDevice();
    // The status starts at 1 so the test can tell whether the call wrote it.
    uint32_t status = 1;
    EXPECT_EQ(QueryName(Library, index, NameBufferSize, status), identity.Product);
    EXPECT_EQ(status, DAVLUX_STATUS_OK);
}

TEST_F(TUsbLibraryTest, ProductNameIsCutToTheBufferGiven) {
    Bus.AddDevice(ListedDevice());
    const uint32_t index = OpenOnlyDevice();
    uint32_t status = 1;
    // A capacity of 5 keeps the first five bytes of "TARQO EEPROM Programmer".
    EXPECT_EQ(QueryName(Library, index, 5, status), "TARQO");
    EXPECT_EQ(status, DAVLUX_STATUS_OK);
}

TEST_F(TUsbLibraryTest, LongestProductStringFitsTheWindowsBuffer) {
    TEmulatedDeviceIdentity identity = ListedDevice();
    identity.Product = std::string(126, 'P'); // the most one string descriptor holds
    Bus.AddDevice(identity);
    const uint32_t index = OpenOnlyDevice();
    uint32_t status = 1;
    EXPECT_EQ(QueryName(Library, index, NameBufferSize, status), identity.Product);
    EXPECT_EQ(status, DAVLUX_STATUS_OK);
}

TEST_F(TUsbLibraryTest, IdentityCallsRefuseBadArguments) {
    TEmulatedUsbDevice &device = Bus.AddDevice(ListedDevice());
    const uint32_t index = OpenOnlyDevice();
    // The count taken after the open is the baseline, so any refused call that issued an ioctl
    // would raise it.
    const uint32_t ioctlsAfterOpen = device.IoctlCount();
    char name[NameBufferSize];
    uint32_t nameSize = NameBufferSize;
    uint64_t serial = 0;
    // The next slot after the open one, wrapping to slot 0 from the last, is a slot that holds no
    // open device.
    const uint32_t notOpen = (index + 1) % DAVLUX_DEVICE_SLOTS;

    EXPECT_EQ(Library.QueryDeviceInfo(notOpen, &nameSize, name), DAVLUX_STATUS_INVALID_HANDLE);
    EXPECT_EQ(Library.QueryDeviceInfo(DAVLUX_NO_DEVICE, &nameSize, name), DAVLUX_STATUS_INVALID_HANDLE);
    EXPECT_EQ(Library.QueryDeviceInfo(index, nullptr, name), DAVLUX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(Library.QueryDeviceInfo(index, &nameSize, nullptr), DAVLUX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(Library.GetDeviceSerialNumber(notOpen, &serial), DAVLUX_STATUS_INVALID_HANDLE);
    EXPECT_EQ(Library.GetDeviceSerialNumber(index, nullptr), DAVLUX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(device.IoctlCount(), ioctlsAfterOpen) << "a refused call must not reach the device";
}

} // namespace
