// The dump command against the simulated device: the whole EEPROM as one line in memoDebug,
// the line of a failed read, and how dumps and erases share the pane.

#include "tests/eeprom/CommandFixture.h"

namespace {

using TDumpTest = TCommandTest;

// A dump is one read of all 8192 bytes from address 0, shown as two hex digits and a space per
// byte, so the line holds 8192 × 3 = 24576 characters.
TEST_F(TDumpTest, ShowsTheImageInAddressOrder) {
    Start(ModeFirmware);
    Dump();

    EXPECT_TRUE(Panes->DebugShown);
    ASSERT_EQ(Panes->DebugLines.size(), 1u);
    EXPECT_EQ(Panes->DebugLines[0].size(), 24576u);
    EXPECT_EQ(Panes->DebugLines[0], BytesToHex(Initial.data(), Initial.size()));
    EXPECT_EQ(Sim->CallLog(), std::vector<std::string>{"GenericVendorRead 0 162 0 0 8192"});
}

TEST_F(TDumpTest, ShowsZerosAfterEveryRegionWasErased) {
    Start(ModeFirmware);
    // All four boxes together cover every byte, so the following dump is 8192 copies of "00 ".
    Panes->Checked = {TRegionBox::PlugAndPlay, TRegionBox::Bulk, TRegionBox::Serial, TRegionBox::User};
    Erase();
    Dump();

    ASSERT_EQ(Panes->DebugLines.size(), 1u);
    std::string zeros;
    for (int i = 0; i < 8192; ++i)
        zeros += "00 ";
    EXPECT_EQ(Panes->DebugLines[0], zeros);
}

// Status is the decimal value the simulator returns from reads, and Line is the pane text for it:
// 31 shows as 1F and 1167 as 48F.
struct TDumpErrorCase {
    const char *Name;
    const char *Status;
    std::string Line;
};

// Failure messages name the case instead of printing its raw bytes.
void PrintTo(const TDumpErrorCase &testCase, std::ostream *out) { *out << testCase.Name; }

class TDumpErrorTest : public TCommandTest, public ::testing::WithParamInterface<TDumpErrorCase> {};

TEST_P(TDumpErrorTest, FailedReadShowsItsStatusInHex) {
    Start(ModeFirmware, {{"VORLIX_SIM_READ_STATUS", GetParam().Status}});
    // The earlier line shows that each failed dump appends its error without clearing the pane,
    // while the image stays unchanged.
    Panes->DebugLines = {"earlier"};
    Dump();
    Dump();

    EXPECT_TRUE(Panes->DebugShown);
    EXPECT_EQ(Panes->DebugLines, (std::vector<std::string>{"earlier", GetParam().Line, GetParam().Line}));
    EXPECT_EQ(FirstDifference(Sim->Image(), Initial), -1);
}

INSTANTIATE_TEST_SUITE_P(Statuses, TDumpErrorTest,
                         ::testing::Values(TDumpErrorCase{"Refused", "31", "error 1F during dump"},
                                           TDumpErrorCase{"Unplugged", "1167", "error 48F during dump"}),
                         TCaseName());

TEST_F(TDumpTest, DumpsAccumulateUntilAnEraseClearsThePaneAndEchoesThere) {
    Start(ModeFirmware);
    // Without debug mode the erase echoes nothing until a dump has shown the pane.
    Panes->Checked = {TRegionBox::User};
    Erase();
    EXPECT_FALSE(Panes->DebugShown);
    EXPECT_TRUE(Panes->DebugLines.empty());

    Dump();
    Dump();
    ASSERT_EQ(Panes->DebugLines.size(), 2u);
    EXPECT_EQ(Panes->DebugLines[0], Panes->DebugLines[1]);
    EXPECT_EQ(Panes->DebugLines[0], BytesToHex(WithZeros(Initial, {UserRegion}).data(), EEPROMSize));

    Panes->Checked = {TRegionBox::Bulk, TRegionBox::User};
    // With the pane now shown, this erase clears both dump lines and echoes one random pass per
    // region, so bulk's line is "@0008 := " plus 7656 × 3 characters.
    Erase();
    ASSERT_EQ(Panes->DebugLines.size(), 2u);
    EXPECT_EQ(Panes->DebugLines[0].rfind("@0008 := ", 0), 0u);
    EXPECT_EQ(Panes->DebugLines[0].size(), 9u + 7656u * 3u);
    EXPECT_EQ(Panes->DebugLines[1].rfind("@1E00 := ", 0), 0u);
}

} // namespace
