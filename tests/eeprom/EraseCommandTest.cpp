// The erase command's success path against the simulated device: progress lines, what the
// EEPROM holds afterwards, the mode fix-up, the identity lines and the debug echo.

#include "tests/eeprom/CommandFixture.h"

#include <algorithm>

namespace {

using TEraseTest = TCommandTest;

TEST_F(TEraseTest, DefaultBoxesEraseBulkAndUserAreaAndSetPlainMode) {
    Start(ModeFirmware);
    Erase();

    EXPECT_EQ(Panes->Progress(),
              Joined({RegionLines("Erasing Firmware..."), RegionLines("Erasing User Area..."), {"Done."}}));
    EXPECT_EQ(Panes->DeviceLines[1], "SN: 5A17-0C93-21E4-7B08");
    EXPECT_EQ(Panes->DeviceLines[2], "EEPROM Mode: C0 (plain)");
    EXPECT_EQ(ModeText, "C0 (plain)");
    EXPECT_TRUE(Panes->DebugLines.empty());
    // Events are processed between passes only: three times per region.
    EXPECT_EQ(Panes->EventRounds, 6);

    TImage expected = WithZeros(Initial, {BulkRegion, UserRegion});
    expected[ModeByte] = ModePlain;
    EXPECT_EQ(FirstDifference(Sim->Image(), expected), -1);

    // One request per pass over the whole region, then the one-byte fix-up.
    struct TExpectedWrite {
        uint16_t Address;
        uint32_t Size;
        int Fill; // -1: random
    };
    const TExpectedWrite expectedWrites[] = {
        {8, 7656, -1},   {8, 7656, 0x00},   {8, 7656, 0xFF},   {8, 7656, 0x00},   {0, 1, ModePlain},
        {7680, 512, -1}, {7680, 512, 0x00}, {7680, 512, 0xFF}, {7680, 512, 0x00},
    };
    const std::vector<TWriteCall> writes = Sim->Writes();
    ASSERT_EQ(writes.size(), std::size(expectedWrites));
    for (std::size_t i = 0; i < writes.size(); ++i) {
        SCOPED_TRACE("write " + std::to_string(i));
        EXPECT_EQ(writes[i].Request, EEPROMRequest);
        EXPECT_EQ(writes[i].IndexField, 0u);
        EXPECT_EQ(writes[i].Address, expectedWrites[i].Address);
        EXPECT_EQ(writes[i].Size, expectedWrites[i].Size);
        ASSERT_EQ(writes[i].Data.size(), expectedWrites[i].Size);
        if (expectedWrites[i].Fill >= 0) {
            EXPECT_EQ(writes[i].Data,
                      std::vector<uint8_t>(expectedWrites[i].Size, static_cast<uint8_t>(expectedWrites[i].Fill)));
        }
    }
}

struct TModeCase {
    const char *Name;
    uint8_t Mode;
    std::set<TRegionBox> Boxes;
    std::string ModeTextAfter;
    bool PlainModeWritten;
};

void PrintTo(const TModeCase &testCase, std::ostream *out) { *out << testCase.Name; }

class TModeFixUpTest : public TCommandTest, public ::testing::WithParamInterface<TModeCase> {};

TEST_P(TModeFixUpTest, WritesPlainModeOnlyAfterBulkEraseOfFirmwareDevice) {
    const TModeCase &c = GetParam();
    Start(c.Mode);
    Panes->Checked = c.Boxes;
    Erase();

    EXPECT_EQ(Panes->DeviceLines[2], "EEPROM Mode: " + c.ModeTextAfter);
    EXPECT_EQ(ModeText, c.ModeTextAfter);
    EXPECT_EQ(Panes->Progress().back(), "Done.");

    std::size_t modeWrites = 0;
    for (const TWriteCall &write : Sim->Writes())
        if (write.Address == ModeByte && write.Size == 1)
            ++modeWrites;
    EXPECT_EQ(modeWrites, c.PlainModeWritten ? 1u : 0u);

    TImage expected = WithZeros(Initial, {BulkRegion});
    if (c.Boxes.count(TRegionBox::PlugAndPlay))
        expected = WithZeros(expected, {PlugAndPlayRegion});
    if (c.PlainModeWritten)
        expected[ModeByte] = ModePlain;
    EXPECT_EQ(FirstDifference(Sim->Image(), expected), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TModeFixUpTest,
    ::testing::Values(
        TModeCase{"BulkOnFirmware", 0xC2, {TRegionBox::Bulk}, "C0 (plain)", true},
        TModeCase{"PnpAndBulkOnFirmware", 0xC2, {TRegionBox::PlugAndPlay, TRegionBox::Bulk}, "00 (erased)", false},
        TModeCase{"BulkOnPlain", 0xC0, {TRegionBox::Bulk}, "C0 (plain)", false},
        TModeCase{"BulkOnErased", 0x00, {TRegionBox::Bulk}, "00 (erased)", false},
        TModeCase{"BulkOnUnknown", 0xFF, {TRegionBox::Bulk}, "FF (???)", false}),
    TCaseName());

// Start-up could not read the mode byte: the mode line shows "FF (???)", and the command reads
// the byte once after the bulk area is erased and verified (here the device's first read is
// the bulk area's check, its second the mode byte).
struct TUnknownModeCase {
    const char *Name;
    uint8_t Mode;
    std::set<TRegionBox> Boxes;
    TSettings Settings;
    std::string ModeLine;
    bool PlainModeWritten;
    int ModeByteReads; // the one read of the mode byte, and the fix-up's read-back check
    bool StillUnknown;
    std::string LastLine;
};

void PrintTo(const TUnknownModeCase &testCase, std::ostream *out) { *out << testCase.Name; }

class TUnknownModeTest : public TCommandTest, public ::testing::WithParamInterface<TUnknownModeCase> {};

TEST_P(TUnknownModeTest, ReadsTheModeByteAfterTheBulkEraseAndAppliesTheFixUp) {
    const TUnknownModeCase &c = GetParam();
    Start(c.Mode, c.Settings);
    // As start-up leaves the record when the mode byte could not be read.
    Mode = 0xFF;
    ModeUnknown = true;
    Panes->DeviceLines[2] = "EEPROM Mode: FF (???)";
    Panes->Checked = c.Boxes;
    Erase();

    EXPECT_EQ(Panes->DeviceLines[2], c.ModeLine);
    EXPECT_EQ(Panes->Progress().back(), c.LastLine);
    const std::vector<std::string> calls = Sim->CallLog();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "GenericVendorRead 0 162 0 0 1"), c.ModeByteReads);
    std::size_t modeWrites = 0;
    for (const TWriteCall &write : Sim->Writes())
        if (write.Address == ModeByte && write.Size == 1)
            ++modeWrites;
    EXPECT_EQ(modeWrites, c.PlainModeWritten ? 1u : 0u);

    const bool done = c.LastLine == "Done.";
    EXPECT_EQ(ModeUnknown, c.StillUnknown);
    TImage expected = WithZeros(Initial, {BulkRegion});
    if (c.Boxes.count(TRegionBox::PlugAndPlay))
        expected = WithZeros(expected, {PlugAndPlayRegion});
    if (done && c.Boxes.count(TRegionBox::User))
        expected = WithZeros(expected, {UserRegion});
    if (c.PlainModeWritten)
        expected[ModeByte] = ModePlain;
    EXPECT_EQ(FirstDifference(Sim->Image(), expected), -1);
}

const std::set<TRegionBox> DefaultBoxes{TRegionBox::Bulk, TRegionBox::User};

INSTANTIATE_TEST_SUITE_P(
    Modes, TUnknownModeTest,
    ::testing::Values(
        TUnknownModeCase{"FirmwareDevice", 0xC2, DefaultBoxes, {}, "EEPROM Mode: C0 (plain)", true, 2, false, "Done."},
        TUnknownModeCase{"PlainDevice", 0xC0, DefaultBoxes, {}, "EEPROM Mode: C0 (plain)", false, 1, false, "Done."},
        TUnknownModeCase{"ErasedDevice", 0x00, DefaultBoxes, {}, "EEPROM Mode: 00 (erased)", false, 1, false, "Done."},
        // The second read fails as well: its error ends the command, the mode stays unknown.
        TUnknownModeCase{"ModeReadFailsAgain",
                         0xC2,
                         DefaultBoxes,
                         {{"VORLIX_SIM_READ_STATUS", "31"}, {"VORLIX_SIM_FAILING_READS", "2"}},
                         "EEPROM Mode: FF (???)",
                         false,
                         1,
                         true,
                         "error 1F during verify"},
        // An erased Plug and Play region makes the mode known: nothing to read.
        TUnknownModeCase{"PlugAndPlayErasedFirst",
                         0xC2,
                         {TRegionBox::PlugAndPlay, TRegionBox::Bulk},
                         {},
                         "EEPROM Mode: 00 (erased)",
                         false,
                         0,
                         false,
                         "Done."}),
    TCaseName());

TEST_F(TEraseTest, SecondBulkEraseAfterFixUpWritesNoModeByte) {
    Start(ModeFirmware);
    Panes->Checked = {TRegionBox::Bulk};
    Erase();
    Sim->ForgetCalls();
    Erase();

    for (const TWriteCall &write : Sim->Writes())
        EXPECT_EQ(write.Address, BulkRegion.Address);
    EXPECT_EQ(Sim->Writes().size(), 4u);
    EXPECT_EQ(Panes->DeviceLines[2], "EEPROM Mode: C0 (plain)");
    EXPECT_EQ(Sim->Image()[ModeByte], ModePlain);
}

TEST_F(TEraseTest, SerialRegionIsZeroedAndSerialLineComputed) {
    Start(ModeFirmware);
    Panes->Checked = {TRegionBox::Serial};
    Erase();

    EXPECT_EQ(Panes->Progress(), Joined({RegionLines("Erasing SN & Hashes..."), {"Done."}}));
    EXPECT_EQ(Panes->DeviceLines[1], "SN: 0000-0000-0000-0000");
    EXPECT_EQ(SerialText, "0000-0000-0000-0000");
    EXPECT_EQ(Panes->DeviceLines[2], "EEPROM Mode: C2 (firmware)");
    EXPECT_EQ(FirstDifference(Sim->Image(), WithZeros(Initial, {SerialRegion})), -1);
}

TEST_F(TEraseTest, NoBoxTickedClearsDebugPaneAndOnlySaysDone) {
    Start(ModeFirmware);
    Panes->Checked.clear();
    Panes->DebugShown = true;
    Panes->DebugLines = {"an earlier dump"};
    Erase();

    EXPECT_EQ(Panes->Progress(), std::vector<std::string>{"Done."});
    EXPECT_TRUE(Panes->DebugLines.empty());
    EXPECT_TRUE(Sim->Writes().empty());
    EXPECT_EQ(FirstDifference(Sim->Image(), Initial), -1);
}

TEST_F(TEraseTest, DebugEchoShowsTheRandomPassOfEachRegion) {
    Start(ModeFirmware);
    Panes->Checked = {TRegionBox::PlugAndPlay, TRegionBox::Bulk, TRegionBox::Serial, TRegionBox::User};
    Panes->DebugShown = true;
    Panes->DebugLines = {"an earlier dump"};
    Erase();

    EXPECT_EQ(Panes->Progress(), Joined({RegionLines("Erasing PnP..."),
                                         RegionLines("Erasing Firmware..."),
                                         RegionLines("Erasing SN & Hashes..."),
                                         RegionLines("Erasing User Area..."),
                                         {"Done."}}));
    EXPECT_EQ(FirstDifference(Sim->Image(), TImage(EEPROMSize, 0)), -1);

    const std::vector<TWriteCall> writes = Sim->Writes();
    ASSERT_EQ(writes.size(), 16u);
    const char *const prefixes[] = {"@0000 := ", "@0008 := ", "@1DF0 := ", "@1E00 := "};
    ASSERT_EQ(Panes->DebugLines.size(), 4u);
    for (std::size_t region = 0; region < 4; ++region) {
        const TWriteCall &randomPass = writes[4 * region];
        EXPECT_EQ(Panes->DebugLines[region],
                  prefixes[region] + BytesToHex(randomPass.Data.data(), randomPass.Data.size()));
    }
    EXPECT_EQ(Panes->DebugLines[2].size(), std::string("@1DF0 := ").size() + 16 * 3);
    EXPECT_EQ(Panes->DebugLines[2].back(), ' ');

    // Each region draws fresh bytes: the Plug and Play pass is no prefix of the bulk pass.
    EXPECT_FALSE(std::equal(writes[0].Data.begin(), writes[0].Data.end(), writes[4].Data.begin()));
}

TEST_F(TEraseTest, BoxesAreReadWhenTheirStepIsReached) {
    Start(ModeFirmware);
    Panes->Checked = {TRegionBox::Bulk};
    // The user ticks Plug and Play and the serial region while the bulk area is written.
    Panes->OnEvents = [](TRecordingPanes &panes) {
        panes.Checked.insert(TRegionBox::PlugAndPlay);
        panes.Checked.insert(TRegionBox::Serial);
    };
    Erase();

    // Plug and Play was past, so its region was not erased and the firmware-mode device still
    // gets its fix-up. The serial step comes later.
    EXPECT_EQ(Panes->Progress(),
              Joined({RegionLines("Erasing Firmware..."), RegionLines("Erasing SN & Hashes..."), {"Done."}}));
    EXPECT_EQ(Panes->DeviceLines[2], "EEPROM Mode: C0 (plain)");
    EXPECT_EQ(Panes->DeviceLines[1], "SN: 0000-0000-0000-0000");
    TImage expected = WithZeros(Initial, {BulkRegion, SerialRegion});
    expected[ModeByte] = ModePlain;
    EXPECT_EQ(FirstDifference(Sim->Image(), expected), -1);
    // The plain mode byte is written and read back right after the bulk area's check.
    const std::vector<std::string> calls = Sim->CallLog();
    const auto modeWrite = std::find(calls.begin(), calls.end(), "GenericVendorWrite 0 162 0 0 1 C0");
    ASSERT_NE(modeWrite, calls.end());
    ASSERT_NE(modeWrite + 1, calls.end());
    EXPECT_EQ(*(modeWrite - 1), "GenericVendorRead 0 162 8 0 7656");
    EXPECT_EQ(*(modeWrite + 1), "GenericVendorRead 0 162 0 0 1");
}

struct TStopCase {
    const char *Name;
    int StopAtEventRound;
    std::size_t WritesIssued;
    std::string ModeLine;
    bool UserAreaUntouched;
};

void PrintTo(const TStopCase &testCase, std::ostream *out) { *out << testCase.Name; }

class TStopTest : public TCommandTest, public ::testing::WithParamInterface<TStopCase> {};

TEST_P(TStopTest, StopsAtThePassBoundaryWithoutFurtherWrites) {
    const TStopCase &c = GetParam();
    Start(ModeFirmware);
    Panes->OnEvents = [&c](TRecordingPanes &panes) {
        if (panes.EventRounds == c.StopAtEventRound)
            panes.Stop = true;
    };
    Erase();

    EXPECT_EQ(Sim->Writes().size(), c.WritesIssued);
    EXPECT_EQ(Panes->EventRounds, c.StopAtEventRound);
    EXPECT_NE(Panes->Progress().back(), "Done.");
    EXPECT_EQ(Panes->DeviceLines[2], c.ModeLine);
    const TImage image = Sim->Image();
    EXPECT_EQ(std::equal(image.begin() + UserRegion.Address, image.end(), Initial.begin() + UserRegion.Address),
              c.UserAreaUntouched);
}

INSTANTIATE_TEST_SUITE_P(Rounds, TStopTest,
                         ::testing::Values(TStopCase{"AfterBulkPass1", 1, 1, "EEPROM Mode: C2 (firmware)", true},
                                           TStopCase{"BeforeBulkPass4", 3, 3, "EEPROM Mode: C2 (firmware)", true},
                                           TStopCase{"AfterUserPass1", 4, 6, "EEPROM Mode: C0 (plain)", false}),
                         TCaseName());

} // namespace
