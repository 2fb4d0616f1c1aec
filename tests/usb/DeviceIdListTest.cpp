// Parsing of the device id list and which devices it admits.

#include "DeviceIdList.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct TMatchCase {
    const char *List;
    uint16_t VendorId;
    uint16_t ProductId;
    bool Listed;
};

void PrintTo(const TMatchCase &testCase, std::ostream *stream) {
    *stream << "\"" << testCase.List << "\" " << std::hex << testCase.VendorId << ":" << testCase.ProductId;
}

class TDeviceIdMatchTest : public ::testing::TestWithParam<TMatchCase> {};

TEST_P(TDeviceIdMatchTest, AdmitsExactlyTheListedIds) {
    const TMatchCase &testCase = GetParam();
    EXPECT_EQ(TDeviceIdList::Parse(testCase.List).Matches(testCase.VendorId, testCase.ProductId), testCase.Listed)
        << testCase.List << " " << std::hex << testCase.VendorId << ":" << testCase.ProductId;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, TDeviceIdMatchTest,
    ::testing::Values(TMatchCase{"c0de:0001", 0xc0de, 0x0001, true}, TMatchCase{"c0de:0001", 0xc0de, 0x0002, false},
                      TMatchCase{"c0de:0001", 0xc0df, 0x0001, false}, TMatchCase{"C0DE:ABCD", 0xc0de, 0xabcd, true},
                      TMatchCase{"c0de:*", 0xc0de, 0xffff, true}, TMatchCase{"c0de:*", 0xc0df, 0x0000, false},
                      TMatchCase{"1111:2222,c0de:0001", 0xc0de, 0x0001, true},
                      TMatchCase{" 1111:2222 ; c0de:0001 ", 0xc0de, 0x0001, true},
                      TMatchCase{"1111:2222\tc0de:0001", 0xc0de, 0x0001, true},
                      // Entries that do not parse admit nothing, and do not spoil the rest.
                      TMatchCase{"c0de", 0xc0de, 0x0001, false}, TMatchCase{"c0de:1", 0xc0de, 0x0001, false},
                      TMatchCase{"c0de:00001", 0xc0de, 0x0001, false}, TMatchCase{"*:*", 0xc0de, 0x0001, false},
                      TMatchCase{"c0dx:0001", 0xc0d0, 0x0001, false}, TMatchCase{"0xc0de:0001", 0xc0de, 0x0001, false},
                      TMatchCase{"bad, c0de:0001", 0xc0de, 0x0001, true}, TMatchCase{"", 0xc0de, 0x0001, false}));

TEST(ActiveDeviceIdListTest, VariableReplacesTheBuiltInListUnlessEmpty) {
    unsetenv(DeviceIdsVariable);
    EXPECT_TRUE(ActiveDeviceIdList("c0de:0001").Matches(0xc0de, 0x0001));

    setenv(DeviceIdsVariable, "abcd:*", 1);
    EXPECT_FALSE(ActiveDeviceIdList("c0de:0001").Matches(0xc0de, 0x0001));
    EXPECT_TRUE(ActiveDeviceIdList("c0de:0001").Matches(0xabcd, 0x1234));

    setenv(DeviceIdsVariable, "", 1);
    EXPECT_TRUE(ActiveDeviceIdList("c0de:0001").Matches(0xc0de, 0x0001));
    unsetenv(DeviceIdsVariable);
}

} // namespace
