/*
 * Injects faults and bad requests into the simulated library and checks both what each call
 * returns and what the image file holds afterwards. FaultTest opens the only device with an image
 * file in the test's temp folder and keeps that file's first bytes as Original, which the tests
 * compare against after their reads and writes. Settings cover fixed read and write statuses,
 * reads that fail by number, unplugging after a count of writes, protected ranges and short reads.
 * Tables cover protected ranges and the checks a vendor request must pass.
 */
#include "tests/sim/SimTestFixture.h"

#include <algorithm>
#include <cstdio>

namespace {

// A device with an image file, so the file shows what the EEPROM holds even when reads fail.
class FaultTest : public SimTest {
protected:
    void Open(std::vector<std::pair<std::string, std::string>> settings) {
        settings.emplace_back("VORLIX_SIM_IMAGE", ImagePath());
        Configure(settings);
        ASSERT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
        // Original comes from the file, not from a device read, because several tests make reads
        // fail.
        Original = ReadFileBytes(ImagePath());
        ASSERT_EQ(Original.size(), EepromBytes);
    }
    std::string ImagePath() const { return TempPath("eeprom.bin"); }
    std::vector<uint8_t> Original;
};

} // namespace

TEST_F(FaultTest, ReadStatusFailsEveryReadAndLeavesTheBufferAlone) {
    for (const char *status : {"30", "121", "1167"}) {
        SCOPED_TRACE(status);
        Open({{"VORLIX_SIM_READ_STATUS", status}});
        // The 0xAB fill shows any byte a failed read would have written.
        std::vector<uint8_t> buffer(16, 0xAB);
        uint32_t size = 16;
        EXPECT_EQ(Library.GenericVendorRead(0, EepromRequest, 7680, 0, &size, buffer.data()),
                  static_cast<uint32_t>(std::stoul(status)));
        EXPECT_EQ(size, 16u);
        EXPECT_EQ(buffer, std::vector<uint8_t>(16, 0xAB));
        // Writes still reach the EEPROM.
        ASSERT_EQ(WriteBytes(7680, {1, 2, 3}), DAVLUX_STATUS_OK);
        std::vector<uint8_t> expected = Original;
        std::copy_n(std::vector<uint8_t>{1, 2, 3}.begin(), 3, expected.begin() + 7680);
        EXPECT_EQ(ReadFileBytes(ImagePath()), expected);
        // Each round removes its image, so the next Open begins without one.
        std::remove(ImagePath().c_str());
    }
}

TEST_F(FaultTest, FailingReadsLimitTheReadStatusToTheNumberedReads) {
    // Read numbers count from 1 and list single numbers or ranges: with "2,4-5", reads 2, 4 and 5
    // fail with 31 and the others succeed.
    Open({{"VORLIX_SIM_READ_STATUS", "31"}, {"VORLIX_SIM_FAILING_READS", "2,4-5"}});
    std::vector<uint32_t> statuses;
    for (int n = 1; n <= 6; ++n) {
        uint8_t byte = 0;
        uint32_t size = 1;
        statuses.push_back(Library.GenericVendorRead(0, EepromRequest, 0, 0, &size, &byte));
    }
    EXPECT_EQ(statuses, (std::vector<uint32_t>{0, 31, 0, 31, 31, 0}));

    // A zero, a reversed range, a non-number or an empty item is reported on stderr by its
    // variable's name, and the status then applies to every read.
    for (const char *bad : {"0", "3-2", "x", "1,,2"}) {
        ::testing::internal::CaptureStderr();
        Open({{"VORLIX_SIM_READ_STATUS", "31"}, {"VORLIX_SIM_FAILING_READS", bad}});
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("VORLIX_SIM_FAILING_READS"), std::string::npos) << bad;
        uint8_t byte = 0;
        uint32_t size = 1;
        EXPECT_EQ(Library.GenericVendorRead(0, EepromRequest, 0, 0, &size, &byte), 31u) << "every read fails: " << bad;
    }
}

TEST_F(FaultTest, WriteStatusFailsEveryWriteAndWritesNothing) {
    for (const char *status : {"29", "121"}) {
        SCOPED_TRACE(status);
        Open({{"VORLIX_SIM_WRITE_STATUS", status}});
        EXPECT_EQ(WriteBytes(0, std::vector<uint8_t>(8192, 0x00)), static_cast<uint32_t>(std::stoul(status)));
        EXPECT_EQ(WriteBytes(7680, {0x55}), static_cast<uint32_t>(std::stoul(status)));
        // ReadEeprom still works here because only writes are made to fail, and it matches the
        // file.
        EXPECT_EQ(ReadEeprom(), Original);
        EXPECT_EQ(ReadFileBytes(ImagePath()), Original);
    }
}

class UnplugTest : public FaultTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(UnplugTest, DeviceIsGoneAfterTheGivenNumberOfWrites) {
    const uint32_t workingWrites = GetParam();
    // Each pass reads, then writes, and both work only while the pass number is below the count.
    // For 1, the first read and write succeed and every later one returns NOT_CONNECTED. For 0,
    // even the first read fails.
    Open({{"VORLIX_SIM_UNPLUG_AFTER_WRITES", std::to_string(workingWrites)}});
    std::vector<uint8_t> expected = Original;
    for (uint32_t write = 0; write < workingWrites + 2; ++write) {
        SCOPED_TRACE(write);
        const bool attached = write < workingWrites;
        uint8_t byte = 0;
        uint32_t size = 1;
        EXPECT_EQ(Library.GenericVendorRead(0, EepromRequest, 7680, 0, &size, &byte),
                  attached ? DAVLUX_STATUS_OK : DAVLUX_STATUS_NOT_CONNECTED);
        // Each write goes to its own byte from 7680 on, so the file shows exactly which writes
        // landed.
        const uint16_t address = static_cast<uint16_t>(7680 + write);
        const uint8_t value = static_cast<uint8_t>(0xA0 + write);
        EXPECT_EQ(WriteBytes(address, {value}), attached ? DAVLUX_STATUS_OK : DAVLUX_STATUS_NOT_CONNECTED);
        if (attached)
            expected[address] = value;
    }
    EXPECT_EQ(ReadFileBytes(ImagePath()), expected);
    // Unplugged, the device still answers the rest (kept simple): it is still detected.
    uint64_t serial = 0;
    EXPECT_EQ(Library.GetDeviceSerialNumber(0, &serial), DAVLUX_STATUS_OK);
    EXPECT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
}

INSTANTIATE_TEST_SUITE_P(Writes, UnplugTest, ::testing::Values(0u, 1u, 3u));

struct TProtectCase {
    const char *Name;
    const char *Range;
    bool Valid;
    uint32_t First;
    uint32_t Last;
};

// Hex takes 0x or 0X and may be mixed with decimal. A range past 8191 is cut at the last byte, and
// a reversed, non-numeric or open-ended range protects nothing.
const TProtectCase ProtectCases[] = {
    {"Decimal", "16-19", true, 16, 19},
    {"Hex", "0x10-0X13", true, 16, 19},
    {"MixedSerial", "0x1DF0-7671", true, 7664, 7671},
    {"OneByte", "0-0", true, 0, 0},
    {"Whole", "0-8191", true, 0, 8191},
    {"PastTheEnd", "8000-100000", true, 8000, 8191},
    {"Reversed", "100-50", false, 0, 0},
    {"NotANumber", "abc", false, 0, 0},
    {"NoLast", "16-", false, 0, 0},
};

class ProtectTest : public FaultTest, public ::testing::WithParamInterface<TProtectCase> {};

TEST_P(ProtectTest, WritesLeaveTheRangeUnchangedAndSucceed) {
    const TProtectCase &protect = GetParam();
    Open({{"VORLIX_SIM_PROTECT", protect.Range}});
    EXPECT_EQ(WriteBytes(0, std::vector<uint8_t>(8192, 0x77)), DAVLUX_STATUS_OK);
    // A second, small write across the start of the range.
    EXPECT_EQ(WriteBytes(static_cast<uint16_t>(std::max(protect.First, 1u) - 1), {0x66, 0x66}), DAVLUX_STATUS_OK);
    std::vector<uint8_t> expected(8192, 0x77);
    // small is First - 1, or 0 when First is 0. For 16-19, bytes 15 and 16 are written with 0x66,
    // but 16 is protected and keeps its first value. For 0-0, byte 0 is protected and only byte 1
    // changes.
    const uint32_t small = std::max(protect.First, 1u) - 1;
    expected[small] = expected[small + 1] = 0x66;
    // For an invalid range, expected keeps every written byte.
    if (protect.Valid)
        for (uint32_t address = protect.First; address <= std::min(protect.Last, 8191u); ++address)
            expected[address] = Original[address];
    EXPECT_EQ(ReadEeprom(), expected);
    // Protected bytes keep their value in the file as well as in what reads serve.
    EXPECT_EQ(ReadFileBytes(ImagePath()), expected);
}

INSTANTIATE_TEST_SUITE_P(Ranges, ProtectTest, ::testing::ValuesIn(ProtectCases),
                         [](const auto &testCase) { return std::string(testCase.param.Name); });

struct TRequestCase {
    const char *Name;
    uint32_t Index;
    uint8_t Request;
    uint16_t Value;
    uint16_t IndexField;
    uint32_t Size;
    uint32_t Status;
};

// A slot that is not open or is past the 32 slots gives INVALID_HANDLE. A request other than 0xA2,
// or a nonzero index field, stalls with GEN_FAILURE. A span that runs past byte 8191, is empty or
// starts beyond the EEPROM gives INVALID_PARAMETER: 8190 with 4 bytes would need bytes up to 8193,
// while one byte at 8191 is allowed.
const TRequestCase RequestCases[] = {
    {"NotOpen", 1, 0xA2, 0, 0, 4, DAVLUX_STATUS_INVALID_HANDLE},
    {"NoSuchSlot", 32, 0xA2, 0, 0, 4, DAVLUX_STATUS_INVALID_HANDLE},
    {"OtherRequestStalls", 0, 0xA3, 0, 0, 4, DAVLUX_STATUS_GEN_FAILURE},
    {"IndexFieldStalls", 0, 0xA2, 0, 1, 4, DAVLUX_STATUS_GEN_FAILURE},
    {"PastTheEnd", 0, 0xA2, 8190, 0, 4, DAVLUX_STATUS_INVALID_PARAMETER},
    {"LongerThanTheEeprom", 0, 0xA2, 0, 0, 8193, DAVLUX_STATUS_INVALID_PARAMETER},
    {"Empty", 0, 0xA2, 100, 0, 0, DAVLUX_STATUS_INVALID_PARAMETER},
    {"AddressBeyondTheEeprom", 0, 0xA2, 9000, 0, 1, DAVLUX_STATUS_INVALID_PARAMETER},
    {"LastByte", 0, 0xA2, 8191, 0, 1, DAVLUX_STATUS_OK},
};

class RequestTest : public FaultTest, public ::testing::WithParamInterface<TRequestCase> {};

TEST_P(RequestTest, ReadAndWriteCheckTheRequest) {
    const TRequestCase &request = GetParam();
    Open({});
    // At least one byte, so data() points at storage even for the empty request, which still
    // passes its real size of 0.
    std::vector<uint8_t> buffer(std::max(request.Size, 1u), 0xAB);
    uint32_t size = request.Size;
    EXPECT_EQ(Library.GenericVendorRead(request.Index, request.Request, request.Value, request.IndexField, &size,
                                        buffer.data()),
              request.Status);
    // The size is unchanged whether the read succeeds in full or is refused.
    EXPECT_EQ(size, request.Size);
    if (request.Status == DAVLUX_STATUS_OK) {
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), Original.begin() + request.Value));
    } else {
        EXPECT_EQ(buffer, std::vector<uint8_t>(buffer.size(), 0xAB));
    }

    // The 0x3C fill makes any byte changed by a refused write show up in the comparison.
    const std::vector<uint8_t> data(std::max(request.Size, 1u), 0x3C);
    EXPECT_EQ(Library.GenericVendorWrite(request.Index, request.Request, request.Value, request.IndexField,
                                         request.Size, data.data()),
              request.Status);
    std::vector<uint8_t> expected = Original;
    if (request.Status == DAVLUX_STATUS_OK)
        std::copy(data.begin(), data.end(), expected.begin() + request.Value);
    EXPECT_EQ(ReadEeprom(), expected);
    EXPECT_EQ(ReadFileBytes(ImagePath()), expected);
}

INSTANTIATE_TEST_SUITE_P(Requests, RequestTest, ::testing::ValuesIn(RequestCases),
                         [](const auto &testCase) { return std::string(testCase.param.Name); });

TEST_F(FaultTest, NullPointersAreInvalidParameters) {
    Open({});
    uint8_t byte = 0;
    uint32_t size = 1;
    EXPECT_EQ(Library.GenericVendorRead(0, EepromRequest, 0, 0, nullptr, &byte), DAVLUX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(Library.GenericVendorRead(0, EepromRequest, 0, 0, &size, nullptr), DAVLUX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(Library.GenericVendorWrite(0, EepromRequest, 0, 0, 1, nullptr), DAVLUX_STATUS_INVALID_PARAMETER);
    // No rejected call changes the image file.
    EXPECT_EQ(ReadFileBytes(ImagePath()), Original);
}

TEST_F(FaultTest, ReadLimitGivesShortReadsThatSucceed) {
    Open({{"VORLIX_SIM_READ_LIMIT", "100"}});
    std::vector<uint8_t> buffer(EepromBytes, 0xAB);
    uint32_t size = EepromBytes;
    // The limit cuts the read to 100 bytes while the status stays OK. size reports the count, and
    // the rest of the buffer keeps its 0xAB fill.
    EXPECT_EQ(Library.GenericVendorRead(0, EepromRequest, 0, 0, &size, buffer.data()), DAVLUX_STATUS_OK);
    EXPECT_EQ(size, 100u);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 100, Original.begin()));
    EXPECT_TRUE(std::all_of(buffer.begin() + 100, buffer.end(), [](uint8_t b) { return b == 0xAB; }));
}
