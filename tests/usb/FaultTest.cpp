// A device that goes away, stalls or answers short: nonzero statuses, and the EEPROM holds
// exactly what reached it.

#include "tests/usb/EepromFixture.h"

#include <algorithm>

namespace {

// A short local name for the request that reads and writes the EEPROM.
constexpr uint8_t EepromRequest = TEmulatedUsbDevice::EepromRequest;

// When one transfer is allowed, only the first chunk of the 7656-byte write at address 8 reaches
// the EEPROM, and that chunk is 4096 bytes long.
TEST_F(TEepromTest, UnplugMidWriteKeepsTheFirstTransferOnly) {
    Device->UnplugAfterEepromTransfers(1);
    const std::vector<uint8_t> data = PatternBytes(7656, 77);
    EXPECT_EQ(Library.GenericVendorWrite(Index, EepromRequest, 8, 0, 7656, data.data()), DAVLUX_STATUS_NOT_CONNECTED);

    std::vector<uint8_t> expected = Original;
    // The expected image is the original with addresses 8 through 4103 replaced by the first 4096
    // pattern bytes.
    std::copy(data.begin(), data.begin() + 4096, expected.begin() + 8);
    EXPECT_EQ(Device->Eeprom(), expected);
    EXPECT_TRUE(Device->IsUnplugged());

    // Once the device is unplugged, a read reports 0 bytes, but closing the index still succeeds.
    std::vector<uint8_t> buffer(512, 0);
    uint32_t size = 512;
    EXPECT_EQ(Library.GenericVendorRead(Index, EepromRequest, 7680, 0, &size, buffer.data()),
              DAVLUX_STATUS_NOT_CONNECTED);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(Library.CloseDevice(Index), DAVLUX_STATUS_OK);
}

TEST_F(TEepromTest, UnplugMidReadReportsTheBytesRead) {
    Device->UnplugAfterEepromTransfers(1);
    std::vector<uint8_t> buffer(TEmulatedUsbDevice::EepromSize, 0);
    uint32_t size = TEmulatedUsbDevice::EepromSize;
    EXPECT_EQ(Library.GenericVendorRead(Index, EepromRequest, 0, 0, &size, buffer.data()), DAVLUX_STATUS_NOT_CONNECTED);
    // The first 4096-byte transfer went through before the unplug, so the read reports 4096 bytes
    // along with NOT_CONNECTED.
    EXPECT_EQ(size, 4096u);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 4096, Original.begin()));
}

TEST_F(TEepromTest, DevicePulledFromTheBusIsGoneForGood) {
    Bus.Unplug(*Device);
    std::vector<uint8_t> buffer(64, 0);
    uint32_t size = 64;
    EXPECT_EQ(Library.GenericVendorRead(Index, EepromRequest, 0, 0, &size, buffer.data()), DAVLUX_STATUS_NOT_CONNECTED);
    EXPECT_EQ(Library.GenericVendorWrite(Index, EepromRequest, 0, 0, 64, buffer.data()), DAVLUX_STATUS_NOT_CONNECTED);
    EXPECT_EQ(Device->Eeprom(), Original);

    // The window's retry: close every index, rescan, resolve again.
    for (uint32_t index = 0; index < DAVLUX_DEVICE_SLOTS; ++index)
        Library.CloseDevice(index);
    // After every slot is closed and the bus is scanned again, the library finds no device, and
    // the resolve call fails with the no-device errno for this thread.
    EXPECT_EQ(Library.GetDevices(), 0u);
    EXPECT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), DAVLUX_NO_DEVICE);
    EXPECT_EQ(ThreadLastErrorCode(), DAVLUX_ERRNO_NO_DEVICE);
}

TEST_F(TEepromTest, StalledRequestsFailAndChangeNothing) {
    Device->StallEepromRequests(true);
    const std::vector<uint8_t> data = PatternBytes(512, 9);
    EXPECT_EQ(Library.GenericVendorWrite(Index, EepromRequest, 7680, 0, 512, data.data()), DAVLUX_STATUS_GEN_FAILURE);
    std::vector<uint8_t> buffer(512, 0);
    uint32_t size = 512;
    EXPECT_EQ(Library.GenericVendorRead(Index, EepromRequest, 7680, 0, &size, buffer.data()),
              DAVLUX_STATUS_GEN_FAILURE);
    // A stalled read reports 0 bytes delivered.
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(Device->Eeprom(), Original);

    // A stall is no lasting fault: the next request goes through.
    Device->StallEepromRequests(false);
    EXPECT_EQ(Library.GenericVendorWrite(Index, EepromRequest, 7680, 0, 512, data.data()), DAVLUX_STATUS_OK);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), Device->Eeprom().begin() + 7680));
}

// Limit caps each read on the device; Asked bytes are requested from Address; Delivered is the
// size the library must report, and Transfers is how many EEPROM transfers the device records.
struct TShortReadCase {
    const char *Name;
    uint32_t Limit;
    uint16_t Address;
    uint32_t Asked;
    uint32_t Delivered;
    std::size_t Transfers;
};

// Names the case in test output.
void PrintTo(const TShortReadCase &testCase, std::ostream *stream) { *stream << testCase.Name; }

class TShortReadTest : public TEepromTest, public ::testing::WithParamInterface<TShortReadCase> {};

TEST_P(TShortReadTest, ShortReadStopsWithTheBytesDelivered) {
    const TShortReadCase &testCase = GetParam();
    Device->LimitEepromReadsTo(testCase.Limit);
    std::vector<uint8_t> buffer(testCase.Asked, 0);
    uint32_t size = testCase.Asked;
    EXPECT_EQ(Library.GenericVendorRead(Index, EepromRequest, testCase.Address, 0, &size, buffer.data()),
              DAVLUX_STATUS_READ_FAULT);
    EXPECT_EQ(size, testCase.Delivered);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + testCase.Delivered, Original.begin() + testCase.Address));
    // The transfer count shows that the library stops at the first short transfer and does not try
    // again.
    EXPECT_EQ(Device->EepromTransfers().size(), testCase.Transfers);
}

// A limit of 100 cuts the first transfer to 100 bytes. A limit of 4095 leaves the first 4096-byte
// transfer one byte short. A limit of 0 delivers nothing from a 16-byte read at address 8; each
// case makes exactly one transfer.
INSTANTIATE_TEST_SUITE_P(Limits, TShortReadTest,
                         ::testing::Values(TShortReadCase{"FirstTransferShort", 100, 0, 8192, 100, 1},
                                           TShortReadCase{"OneByteShort", 4095, 0, 8192, 4095, 1},
                                           TShortReadCase{"NothingDelivered", 0, 8, 16, 0, 1}),
                         [](const ::testing::TestParamInfo<TShortReadCase> &param) {
                             return std::string(param.param.Name);
                         });

} // namespace
