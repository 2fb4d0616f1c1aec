// Which device ResolveDeviceIndex picks, what errno says when it picks none, and that devices
// off the id list are never opened.

#include "tests/usb/UsbLibraryFixture.h"

#include <cerrno>
#include <vector>

namespace {

// One bus layout for the parameterised test: the identities to plug in, whether a device should be
// resolved, and the errno expected only when none is.
struct TDetectionCase {
    const char *Name;
    std::vector<TEmulatedDeviceIdentity> Devices;
    bool Found;
    uint32_t Errno; // when not found
};

// Names the case in test output.
void PrintTo(const TDetectionCase &testCase, std::ostream *stream) { *stream << testCase.Name; }

// OneListedByVendorWildcard expects this device to be found, so the test id list must admit vendor
// 0xc0df with any product.
const TEmulatedDeviceIdentity WildcardListed{0xc0df, 0x1234, "TARQO Writer", "42"};
// This device has the listed vendor but another product. OnlyOffListDevices expects it to be
// ignored, so an exact entry does not widen to its whole vendor.
const TEmulatedDeviceIdentity SameVendorOtherProduct{0xc0de, 0x0002, "TARQO Other", "43"};

class TDetectionTest : public TUsbLibraryTest, public ::testing::WithParamInterface<TDetectionCase> {};

TEST_P(TDetectionTest, ResolvesOnlyTheOneListedDevice) {
    const TDetectionCase &testCase = GetParam();
    std::vector<TEmulatedUsbDevice *> devices;
    for (const TEmulatedDeviceIdentity &identity : testCase.Devices)
        devices.push_back(&Bus.AddDevice(identity));
    // The library is bound after the devices are plugged in, so its first scan sees the whole bus.
    BindLibrary();

    const uint32_t index = Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE);
    const uint32_t lastError = ThreadLastErrorCode();

    if (testCase.Found) {
        EXPECT_LT(index, DAVLUX_DEVICE_SLOTS);
    } else {
        EXPECT_EQ(index, DAVLUX_NO_DEVICE);
        EXPECT_EQ(lastError, testCase.Errno);
    }
    // Each device is checked against TestDeviceIds, parsed the same way. A listed device is opened
    // once when detection succeeds and not at all when it fails, as with two listed devices. An
    // off-list device gets neither an open nor an ioctl.
    const TDeviceIdList ids = TDeviceIdList::Parse(TestDeviceIds);
    for (TEmulatedUsbDevice *device : devices) {
        const bool listed = ids.Matches(device->Identity().VendorId, device->Identity().ProductId);
        const uint32_t expectedOpens = listed && testCase.Found ? 1 : 0;
        EXPECT_EQ(device->OpenCount(), expectedOpens) << device->Identity().Product;
        if (!listed) {
            EXPECT_EQ(device->IoctlCount(), 0u) << device->Identity().Product;
        }
    }
    EXPECT_EQ(Bus.RootHub().OpenCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Buses, TDetectionTest,
    ::testing::Values(
        TDetectionCase{"NoDevice", {}, false, DAVLUX_ERRNO_NO_DEVICE},
        TDetectionCase{"OnlyOffListDevices", {OtherDevice(), SameVendorOtherProduct}, false, DAVLUX_ERRNO_NO_DEVICE},
        TDetectionCase{"OneListed", {ListedDevice()}, true, 0},
        TDetectionCase{"OneListedByVendorWildcard", {WildcardListed}, true, 0},
        TDetectionCase{"OneListedAmongOthers", {OtherDevice(), ListedDevice(), SameVendorOtherProduct}, true, 0},
        TDetectionCase{"TwoListed", {ListedDevice("1"), WildcardListed}, false, DAVLUX_ERRNO_TOO_MANY},
        TDetectionCase{"TwoOfTheSameId", {ListedDevice("1"), ListedDevice("2")}, false, DAVLUX_ERRNO_TOO_MANY}),
    [](const ::testing::TestParamInfo<TDetectionCase> &param) { return std::string(param.param.Name); });

} // namespace

namespace {

// A second resolve finds the device already open and returns its index, so the open count stays at
// 1.
TEST_F(TUsbLibraryTest, ResolvingAgainGivesTheOpenIndexWithoutReopening) {
    TEmulatedUsbDevice &device = Bus.AddDevice(ListedDevice());
    const uint32_t index = OpenOnlyDevice();
    EXPECT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), index);
    EXPECT_EQ(device.OpenCount(), 1u);
}

TEST_F(TUsbLibraryTest, CloseLetsGoAndAResolveOpensAgain) {
    TEmulatedUsbDevice &device = Bus.AddDevice(ListedDevice());
    const uint32_t index = OpenOnlyDevice();
    EXPECT_EQ(Library.CloseDevice(index), DAVLUX_STATUS_OK);
    EXPECT_EQ(Library.CloseDevice(index), DAVLUX_STATUS_INVALID_HANDLE);
    uint64_t serial = 0;
    EXPECT_EQ(Library.GetDeviceSerialNumber(index, &serial), DAVLUX_STATUS_INVALID_HANDLE);

    // GetDevices rescans. The resolve that follows opens the device anew, which brings its open
    // count to 2.
    EXPECT_EQ(Library.GetDevices(), 1u);
    EXPECT_LT(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), DAVLUX_DEVICE_SLOTS);
    EXPECT_EQ(device.OpenCount(), 2u);
}

TEST_F(TUsbLibraryTest, OtherArgumentsAnswerOnlyForOpenIndices) {
    Bus.AddDevice(ListedDevice());
    const uint32_t index = OpenOnlyDevice();
    EXPECT_EQ(Library.ResolveDeviceIndex(index), index);
    // A different slot, the slot count itself, DAVLUX_NO_DEVICE and a large value are all refused;
    // only the open index resolves to itself.
    for (uint32_t argument : {(index + 1) % DAVLUX_DEVICE_SLOTS, DAVLUX_DEVICE_SLOTS, DAVLUX_NO_DEVICE, 0xFFFFFFFEu}) {
        // errno is cleared for each argument, so a 22 left by the previous one cannot satisfy the
        // check.
        errno = 0;
        EXPECT_EQ(Library.ResolveDeviceIndex(argument), DAVLUX_NO_DEVICE) << argument;
        EXPECT_EQ(ThreadLastErrorCode(), 22u) << argument;
    }
}

TEST_F(TUsbLibraryTest, RescanSeesDevicesPluggedInAndPulledOut) {
    BindLibrary();
    EXPECT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), DAVLUX_NO_DEVICE);
    EXPECT_EQ(ThreadLastErrorCode(), DAVLUX_ERRNO_NO_DEVICE);

    TEmulatedUsbDevice &device = Bus.AddDevice(ListedDevice());
    EXPECT_EQ(Library.GetDevices(), 1u);
    const uint32_t index = Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE);
    EXPECT_LT(index, DAVLUX_DEVICE_SLOTS);

    Bus.AddDevice(ListedDevice("2"));
    // Closing the open index makes the next resolve choose afresh instead of returning it. That
    // resolve then sees both listed devices and fails with TOO_MANY.
    Library.CloseDevice(index);
    EXPECT_EQ(Library.GetDevices(), 2u);
    EXPECT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), DAVLUX_NO_DEVICE);
    EXPECT_EQ(ThreadLastErrorCode(), DAVLUX_ERRNO_TOO_MANY);

    // Unplugging the first device leaves one listed device, and after a rescan the resolve
    // succeeds again.
    Bus.Unplug(device);
    EXPECT_EQ(Library.GetDevices(), 1u);
    EXPECT_LT(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), DAVLUX_DEVICE_SLOTS);
}

// The id list built in (VORLIX_USB_DEVICE_IDS), used when DAVLUX_DEVICE_IDS is unset, and
// replaced by it when set.
TEmulatedDeviceIdentity BuiltInListedDevice() {
    // Takes the first built-in entry and turns a product wildcard into product 0x0001, which the
    // entry admits. An empty list fails the EXPECT and falls back to a default id.
    const TDeviceIdList builtIn = TDeviceIdList::Parse(VORLIX_USB_DEVICE_IDS);
    EXPECT_FALSE(builtIn.Entries().empty());
    const TDeviceId id = builtIn.Entries().empty() ? TDeviceId{} : builtIn.Entries().front();
    return {id.VendorId, id.AnyProduct ? uint16_t{0x0001} : id.ProductId, "TARQO Built-in", "7"};
}

TEST_F(TUsbLibraryTest, BuiltInListAppliesWithoutTheVariable) {
    // Without the variable the built-in list applies, so only the built-in device is listed. The
    // device on the test list alone stays unopened, and OpenOnlyDevice finds a single device.
    unsetenv("DAVLUX_DEVICE_IDS");
    TEmulatedUsbDevice &device = Bus.AddDevice(BuiltInListedDevice());
    Bus.AddDevice(ListedDevice()); // on the test list only
    OpenOnlyDevice();
    EXPECT_EQ(device.OpenCount(), 1u);
}

TEST_F(TUsbLibraryTest, VariableReplacesTheBuiltInList) {
    // Nothing here unsets DAVLUX_DEVICE_IDS, so the list it holds replaces the built-in one and
    // the built-in device is never opened.
    TEmulatedUsbDevice &device = Bus.AddDevice(BuiltInListedDevice());
    BindLibrary();
    EXPECT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), DAVLUX_NO_DEVICE);
    EXPECT_EQ(ThreadLastErrorCode(), DAVLUX_ERRNO_NO_DEVICE);
    EXPECT_EQ(device.OpenCount(), 0u);
}

// A variable in which nothing parses is an error, not a bus without devices; a partly valid
// one works with the entries that parse. Either way stderr names what was skipped.
TEST_F(TUsbLibraryTest, VariableWithoutAnyIdFailsDetectionWithInvalidArgument) {
    TEmulatedUsbDevice &device = Bus.AddDevice(ListedDevice());
    // The value has no colon, so no entry parses. Detection fails with 22, and stderr quotes the
    // whole value.
    setenv("DAVLUX_DEVICE_IDS", "c0de-0001", 1);
    BindLibrary();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), DAVLUX_NO_DEVICE);
    EXPECT_EQ(ThreadLastErrorCode(), 22u);
    std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("DAVLUX_DEVICE_IDS=\"c0de-0001\""), std::string::npos) << messages;
    EXPECT_EQ(device.OpenCount(), 0u);

    setenv("DAVLUX_DEVICE_IDS", "c0de-0001,c0de:0001", 1);
    // GetDevices rescans, which reads the variable again. The second entry now parses, so the
    // device is found, and only the bad entry is named as skipped.
    Library.GetDevices();
    ::testing::internal::CaptureStderr();
    EXPECT_LT(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), DAVLUX_DEVICE_SLOTS);
    messages = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("skipping \"c0de-0001\""), std::string::npos) << messages;
    EXPECT_EQ(device.OpenCount(), 1u);
}

} // namespace
