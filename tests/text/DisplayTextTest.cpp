#include "text/DisplayText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(HexDigit, UsesOnlyTheLowFourBits) {
    const std::string digits = "0123456789ABCDEF";
    for (int n = 0; n < 256; ++n)
        EXPECT_EQ(HexDigit(static_cast<uint8_t>(n)), digits[n & 0x0F]) << "n = " << n;
    EXPECT_EQ(HexDigit(0x3A), 'A');
    EXPECT_EQ(HexDigit(0xF0), '0');
}

TEST(BytesToHex, RendersEachByteAsTwoDigitsAndASpace) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {std::string(1, '\0'), "00 "},
        {"\xC2\x47\x05", "C2 47 05 "},
        {std::string("\x00\xFF\x10\x0F", 4), "00 FF 10 0F "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BytesToHex(c.bytes), c.text);
}

TEST(BytesToHex, RendersAWholeEepromWithEveryByteValueInOrder) {
    std::string bytes(8192, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + 3);
    const std::string text = BytesToHex(bytes);
    ASSERT_EQ(text.size(), 24576u);
    const std::string digits = "0123456789ABCDEF";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<uint8_t>(bytes[i]);
        const std::string expected{digits[byte >> 4], digits[byte & 0x0F], ' '};
        ASSERT_EQ(text.substr(3 * i, 3), expected) << "byte " << i;
    }
}

TEST(SerialToText, ShowsSixteenDigitsInFourGroups) {
    struct Case {
        uint64_t value;
        const char *text;
    };
    const std::vector<Case> cases = {
        {0, "0000-0000-0000-0000"},
        {0x10, "0000-0000-0000-0010"},
        {0x0123456789ABCDEFull, "0123-4567-89AB-CDEF"},
        {0xFFFFFFFFFFFFFFFFull, "FFFF-FFFF-FFFF-FFFF"},
        {0x8000000000000001ull, "8000-0000-0000-0001"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SerialToText(c.value), c.text) << std::hex << c.value;
}

TEST(ModeToText, NamesTheKnownModesAndMarksOthersUnknown) {
    struct Case {
        uint8_t mode;
        const char *text;
    };
    const std::vector<Case> cases = {
        {0xC0, "C0 (plain)"}, {0xC2, "C2 (firmware)"}, {0x00, "00 (erased)"},
        {0xFF, "FF (???)"},   {0x01, "01 (???)"},      {0xC1, "C1 (???)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ModeToText(c.mode), c.text);
}

TEST(NameToText, CutsAtTheFirstNulAndShowsControlCharactersAsSpaces) {
    struct Case {
        std::string Buffer;
        std::string Text;
    };
    const Case cases[] = {
        {"TARQO EE-8K", "TARQO EE-8K"},
        {std::string("TARQO\0stale bytes", 17), "TARQO"},
        {std::string(260, '\0'), ""},
        {std::string("\0TARQO", 6), ""},
        {"TARQO\r\nEE\t8K", "TARQO  EE 8K"},
        {"\x01\x1F\x7F\x20\x7E", "    ~"},
        // Bytes from 0x80 up are characters of their own.
        {"Caf\xE9 \x80\xFF", "Caf\xE9 \x80\xFF"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NameToText(c.Buffer.data(), c.Buffer.size()), c.Text) << c.Buffer;
    // Only size bytes are looked at.
    EXPECT_EQ(NameToText("TARQO EE", 5), "TARQO");
}

TEST(DecimalText, HasNoSignAndNoLeadingZeros) {
    EXPECT_EQ(DecimalText(0), "0");
    EXPECT_EQ(DecimalText(31), "31");
    EXPECT_EQ(DecimalText(4294967295u), "4294967295");
}

TEST(HexText, PadsToTheWidthButNeverCuts) {
    struct Case {
        uint64_t value;
        int width;
        const char *text;
    };
    const std::vector<Case> cases = {
        {0, 2, "00"},   {0x1F, 2, "1F"}, {0x48F, 2, "48F"},           {0x3E3, 2, "3E3"}, {0x1DF0, 4, "1DF0"},
        {8, 4, "0008"}, {0, 0, "0"},     {0xFFFFFFFF, 2, "FFFFFFFF"}, {0xab, 1, "AB"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HexText(c.value, c.width), c.text) << c.value << " width " << c.width;
}

} // namespace
