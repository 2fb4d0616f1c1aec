// Parsing of the device id list and which devices it admits.

#include "device/usb/DeviceIdList.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A list text, a vendor:product pair, and whether the parsed list should admit that pair.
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

// Each side of an id is exactly four hex digits, in either case. Entries may be split by commas,
// semicolons or whitespace, with spaces around them. A product may be *, but the vendor may not.
// Shorter or longer fields and a 0x prefix do not parse.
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
    // The variable is unset first, so the built-in list applies whatever environment the test
    // starts in.
    unsetenv(DeviceIdsVariable);
    EXPECT_TRUE(ActiveDeviceIdList("c0de:0001").Matches(0xc0de, 0x0001));

    setenv(DeviceIdsVariable, "abcd:*", 1);
    EXPECT_FALSE(ActiveDeviceIdList("c0de:0001").Matches(0xc0de, 0x0001));
    EXPECT_TRUE(ActiveDeviceIdList("c0de:0001").Matches(0xabcd, 0x1234));

    // An empty value counts as unset and gives back the built-in list.
    setenv(DeviceIdsVariable, "", 1);
    EXPECT_TRUE(ActiveDeviceIdList("c0de:0001").Matches(0xc0de, 0x0001));
    // Unset again so the variable does not reach later tests.
    unsetenv(DeviceIdsVariable);
}

TEST(DeviceIdListTest, NamesTheEntriesItSkips) {
    // Skipped names each entry that fails, in order and without its separators; c0df:* parses and
    // is not named.
    EXPECT_EQ(TDeviceIdList::Parse("bad, c0de:0001 ;c0de:1\tc0df:*").Skipped(),
              (std::vector<std::string>{"bad", "c0de:1"}));
    EXPECT_TRUE(TDeviceIdList::Parse("c0de:0001").Skipped().empty());
}

// One variable value, whether DeviceIdVariableUsable should accept it, and the texts that must
// appear on stderr.
struct TVariableCase {
    const char *Value; // nullptr: unset
    bool Usable;
    std::vector<std::string> Named; // texts stderr must hold; none: stderr stays empty
};

void PrintTo(const TVariableCase &testCase, std::ostream *stream) {
    *stream << (testCase.Value != nullptr ? testCase.Value : "(unset)");
}

class TDeviceIdVariableTest : public ::testing::TestWithParam<TVariableCase> {};

TEST_P(TDeviceIdVariableTest, NamesWhatDoesNotParseAndRefusesAListOfNothing) {
    const TVariableCase &testCase = GetParam();
    if (testCase.Value != nullptr)
        setenv(DeviceIdsVariable, testCase.Value, 1);
    else
        unsetenv(DeviceIdsVariable);
    ::testing::internal::CaptureStderr();
    // Stderr is captured around this call alone, so the messages checked are the ones it prints.
    EXPECT_EQ(DeviceIdVariableUsable(), testCase.Usable);
    const std::string messages = ::testing::internal::GetCapturedStderr();
    // The variable is unset before the checks, so a failing case leaves nothing behind.
    unsetenv(DeviceIdsVariable);
    if (testCase.Named.empty()) {
        EXPECT_EQ(messages, "");
    }
    for (const std::string &text : testCase.Named)
        EXPECT_NE(messages.find(text), std::string::npos) << messages;
}

// Unset and empty values are usable and print nothing. A value with some good entries stays usable
// but quotes each bad one. A value with no good entry is refused: the message quotes the whole
// value and its first bad entry, or says it holds no device id when only separators remain.
INSTANTIATE_TEST_SUITE_P(
    Values, TDeviceIdVariableTest,
    ::testing::Values(
        TVariableCase{nullptr, true, {}}, TVariableCase{"", true, {}}, TVariableCase{"c0de:0001, c0df:*", true, {}},
        TVariableCase{"c0de-0001, c0de:0001", true, {"DAVLUX_DEVICE_IDS", "\"c0de-0001\""}},
        TVariableCase{"x:1 c0de:0001 y", true, {"\"x:1\"", "\"y\""}},
        TVariableCase{"c0de-0001 0xc0de:1",
                      false,
                      {"DAVLUX_DEVICE_IDS=\"c0de-0001 0xc0de:1\"", "first entry that does not parse is \"c0de-0001\""}},
        TVariableCase{",;", false, {"DAVLUX_DEVICE_IDS=\",;\" holds no device id"}}));

} // namespace
