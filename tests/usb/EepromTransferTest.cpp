// EEPROM reads and writes through the library, split into transfers of at most 4096 bytes.

#include "tests/usb/EepromFixture.h"

#include <algorithm>

namespace {

// A short alias for the EEPROM request the emulated device serves.
constexpr uint8_t EepromRequest = TEmulatedUsbDevice::EepromRequest;

// 8192 bytes exceed one 4096-byte transfer, so the library sends two, at addresses 0 and 4096, and
// reports the full size back.
TEST_F(TEepromTest, FullReadReturnsTheWholeEepromInTwoTransfers) {
    std::vector<uint8_t> buffer(TEmulatedUsbDevice::EepromSize, 0);
    uint32_t size = TEmulatedUsbDevice::EepromSize;
    EXPECT_EQ(Library.GenericVendorRead(Index, EepromRequest, 0, 0, &size, buffer.data()), DAVLUX_STATUS_OK);
    EXPECT_EQ(size, TEmulatedUsbDevice::EepromSize);
    EXPECT_EQ(buffer, Original);
    EXPECT_EQ(Pieces(ReadType), (std::vector<TPiece>{{0, 4096}, {4096, 4096}}));
}

// This read starts at address 8 and takes 7656 bytes, ending at 7664. The first transfer carries
// 4096 bytes; the second starts at 8 + 4096 = 4104 and carries the remaining 7656 - 4096 = 3560.
TEST_F(TEepromTest, ReadFromAnAddressAdvancesTheAddressPerTransfer) {
    std::vector<uint8_t> buffer(7656, 0);
    uint32_t size = 7656;
    EXPECT_EQ(Library.GenericVendorRead(Index, EepromRequest, 8, 0, &size, buffer.data()), DAVLUX_STATUS_OK);
    EXPECT_EQ(size, 7656u);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), Original.begin() + 8));
    EXPECT_EQ(Pieces(ReadType), (std::vector<TPiece>{{8, 4096}, {4104, 3560}}));
}

// A region to write and the transfers, as (address, length), that the device must see for it.
struct TWriteCase {
    const char *Name;
    uint16_t Address;
    uint32_t Length;
    std::vector<TPiece> Pieces;
};

// Names the case in test output.
void PrintTo(const TWriteCase &testCase, std::ostream *stream) { *stream << testCase.Name; }

class TEepromWriteTest : public TEepromTest, public ::testing::WithParamInterface<TWriteCase> {};

TEST_P(TEepromWriteTest, WriteLandsAtItsAddressAndNowhereElse) {
    const TWriteCase &testCase = GetParam();
    // Seed 101 differs from Original's seed 3, and the EXPECT_NE below confirms the write really
    // changed the EEPROM.
    const std::vector<uint8_t> data = PatternBytes(testCase.Length, 101);
    EXPECT_EQ(Library.GenericVendorWrite(Index, EepromRequest, testCase.Address, 0, testCase.Length, data.data()),
              DAVLUX_STATUS_OK);

    // Original with the data laid over its address range: every byte outside that range must keep
    // its old value.
    std::vector<uint8_t> expected = Original;
    std::copy(data.begin(), data.end(), expected.begin() + testCase.Address);
    const std::vector<uint8_t> eeprom = Device->Eeprom();
    EXPECT_EQ(eeprom, expected);
    EXPECT_NE(eeprom, Original);
    EXPECT_EQ(Pieces(WriteType), testCase.Pieces);
}

// OneByteOverOneTransfer writes 4097 bytes from 100, which gives a full 4096-byte transfer and
// then 1 byte at 100 + 4096 = 4196. LastByte writes address 8191, the final one.
INSTANTIATE_TEST_SUITE_P(Regions, TEepromWriteTest,
                         ::testing::Values(TWriteCase{"BulkArea", 8, 7656, {{8, 4096}, {4104, 3560}}},
                                           TWriteCase{"UserArea", 7680, 512, {{7680, 512}}},
                                           TWriteCase{"ModeByte", 0, 1, {{0, 1}}},
                                           TWriteCase{"WholeEeprom", 0, 8192, {{0, 4096}, {4096, 4096}}},
                                           TWriteCase{"OneByteOverOneTransfer", 100, 4097, {{100, 4096}, {4196, 1}}},
                                           TWriteCase{"LastByte", 8191, 1, {{8191, 1}}}),
                         [](const ::testing::TestParamInfo<TWriteCase> &param) {
                             return std::string(param.param.Name);
                         });

// Arguments the library must reject before sending anything: request, start address, size, and
// whether the buffer is null.
struct TRefusedCase {
    const char *Name;
    uint8_t Request;
    uint16_t Value;
    uint32_t Size;
    bool NullBuffer;
};

// Names the case in test output.
void PrintTo(const TRefusedCase &testCase, std::ostream *stream) { *stream << testCase.Name; }

class TRefusedRequestTest : public TEepromTest, public ::testing::WithParamInterface<TRefusedCase> {};

TEST_P(TRefusedRequestTest, RefusedBeforeAnyTransfer) {
    const TRefusedCase &testCase = GetParam();
    // 9000 bytes is more than any case asks for, so a refusal cannot come from a short buffer.
    std::vector<uint8_t> buffer(9000, 0x5A);
    uint8_t *bufferPointer = testCase.NullBuffer ? nullptr : buffer.data();
    uint32_t size = testCase.Size;

    EXPECT_EQ(Library.GenericVendorRead(Index, testCase.Request, testCase.Value, 0, &size, bufferPointer),
              DAVLUX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(Library.GenericVendorWrite(Index, testCase.Request, testCase.Value, 0, testCase.Size, bufferPointer),
              DAVLUX_STATUS_INVALID_PARAMETER);
    // Neither call reached the device: no EEPROM transfer was logged and the image is unchanged.
    EXPECT_TRUE(Device->EepromTransfers().empty());
    EXPECT_EQ(Device->Eeprom(), Original);
}

// 8193 is one byte over the whole EEPROM. 8000 + 193 = 8193 runs one past the end. Address 8192 is
// already past the last byte, 8191. A request other than the EEPROM one may not exceed one
// 4096-byte transfer.
INSTANTIATE_TEST_SUITE_P(Arguments, TRefusedRequestTest,
                         ::testing::Values(TRefusedCase{"MoreThan8192Bytes", EepromRequest, 0, 8193, false},
                                           TRefusedCase{"PastTheEepromEnd", EepromRequest, 8000, 193, false},
                                           TRefusedCase{"AddressPastTheEnd", EepromRequest, 8192, 1, false},
                                           TRefusedCase{"OtherRequestOverOneTransfer", 0x51, 0, 4097, false},
                                           TRefusedCase{"NullBuffer", EepromRequest, 0, 16, true}),
                         [](const ::testing::TestParamInfo<TRefusedCase> &param) {
                             return std::string(param.param.Name);
                         });

TEST_F(TEepromTest, CallsOnAnIndexThatIsNotOpenAreRefused) {
    // The slot after the open one, wrapped by the slot count, is not open.
    const uint32_t notOpen = (Index + 1) % DAVLUX_DEVICE_SLOTS;
    std::vector<uint8_t> buffer(16, 0);
    uint32_t size = 16;
    EXPECT_EQ(Library.GenericVendorRead(notOpen, EepromRequest, 0, 0, &size, buffer.data()),
              DAVLUX_STATUS_INVALID_HANDLE);
    EXPECT_EQ(Library.GenericVendorWrite(notOpen, EepromRequest, 0, 0, 16, buffer.data()),
              DAVLUX_STATUS_INVALID_HANDLE);
    // On an open index, a null size pointer gives INVALID_PARAMETER rather than INVALID_HANDLE.
    EXPECT_EQ(Library.GenericVendorRead(Index, EepromRequest, 0, 0, nullptr, buffer.data()),
              DAVLUX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(Device->EepromTransfers().empty());
    EXPECT_EQ(Device->Eeprom(), Original);
}

// A short request of an unknown kind does reach the device, which stalls it. The library reports
// GEN_FAILURE and size 0, and the EEPROM is left unchanged.
TEST_F(TEepromTest, RequestTheDeviceDoesNotKnowStalls) {
    std::vector<uint8_t> buffer(16, 0);
    uint32_t size = 16;
    EXPECT_EQ(Library.GenericVendorRead(Index, 0x51, 0, 0, &size, buffer.data()), DAVLUX_STATUS_GEN_FAILURE);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(Library.GenericVendorWrite(Index, 0x51, 0, 0, 16, buffer.data()), DAVLUX_STATUS_GEN_FAILURE);
    EXPECT_EQ(Device->Eeprom(), Original);
}

} // namespace
