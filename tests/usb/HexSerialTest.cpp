// The serial number string read as hexadecimal.

#include "device/usb/StringDescriptor.h"

#include <gtest/gtest.h>

namespace {

struct TSerialTextCase {
    const char *Text;
    bool Parsed;
    uint64_t Serial;
};

void PrintTo(const TSerialTextCase &testCase, std::ostream *stream) { *stream << "\"" << testCase.Text << "\""; }

class THexSerialTest : public ::testing::TestWithParam<TSerialTextCase> {};

TEST_P(THexSerialTest, ReadsHexDigitsAndSkipsSeparators) {
    const TSerialTextCase &testCase = GetParam();
    // The output starts at 0x5555, so the test can check that a failed parse leaves it unchanged.
    uint64_t serial = 0x5555;
    EXPECT_EQ(ParseHexSerial(testCase.Text, serial), testCase.Parsed) << testCase.Text;
    EXPECT_EQ(serial, testCase.Parsed ? testCase.Serial : 0x5555u) << testCase.Text;
}

// Dashes, colons, spaces and dots are skipped; 17 significant digits overflow 64 bits and fail.
// Empty text, text with only separators, a non-hex digit and a "0x" prefix all fail, while one
// digit is enough to parse.
INSTANTIATE_TEST_SUITE_P(Texts, THexSerialTest,
                         ::testing::Values(TSerialTextCase{"0123456789ABCDEF", true, 0x0123456789ABCDEFull},
                                           TSerialTextCase{"0123-4567-89ab-cdef", true, 0x0123456789ABCDEFull},
                                           TSerialTextCase{"01:23:45:67 89.AB", true, 0x0123456789ABull},
                                           TSerialTextCase{"FFFFFFFFFFFFFFFF", true, 0xFFFFFFFFFFFFFFFFull},
                                           TSerialTextCase{"0", true, 0}, TSerialTextCase{"7", true, 7},
                                           TSerialTextCase{"10000000000000000", false, 0},
                                           TSerialTextCase{"", false, 0}, TSerialTextCase{"--", false, 0},
                                           TSerialTextCase{"12G4", false, 0}, TSerialTextCase{"0x1234", false, 0}));

} // namespace
