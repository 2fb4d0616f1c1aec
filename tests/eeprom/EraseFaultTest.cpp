// The erase command when the device fails: the first failed write or read-back check ends the
// command with its line, later regions stay untouched, and only completed regions change the
// identity lines.

#include "tests/eeprom/CommandFixture.h"

namespace {

// What a case demands of one region after the fault. Unchanged means byte for byte as in the known
// image, and Zero means every byte cleared. Any means a partly written region whose bytes the test
// does not check.
enum class TRegionState { Unchanged, Zero, Any };

// One injected fault: the simulator settings that cause it, the boxes ticked, and what the erase
// must leave in the panes, the write log and the EEPROM.
struct TFaultCase {
    const char *Name;
    TSettings Settings;
    std::set<TRegionBox> Boxes;
    // Each started region gives its heading and one line per pass begun before the failure, then
    // the failure line. For example, a third write failing in the bulk area gives the heading,
    // three pass lines and "error 48F during erase".
    std::vector<std::string> Progress;
    // Includes the failed request. With an unplug after 9 writes and all boxes ticked, Plug and
    // Play and bulk take 8. The serial region's first pass is the 9th write, and its second pass,
    // the 10th, fails.
    std::size_t WritesIssued;
    std::string SerialLine;
    // Stays C2 (firmware) unless a completed step changed it. The fix-up after a verified bulk
    // erase gives C0, and a completed Plug and Play erase gives 00.
    std::string ModeLine;
    // Plug and Play (bytes 1..7; the mode byte is checked through ModeByteAfter), bulk, serial, user.
    TRegionState Regions[4];
    uint8_t ModeByteAfter;
};

void PrintTo(const TFaultCase &testCase, std::ostream *out) { *out << testCase.Name; }

const std::set<TRegionBox> DefaultBoxes{TRegionBox::Bulk, TRegionBox::User};
const std::set<TRegionBox> AllBoxes{TRegionBox::PlugAndPlay, TRegionBox::Bulk, TRegionBox::Serial, TRegionBox::User};
const std::string SimSerialLine = "SN: 5A17-0C93-21E4-7B08";
const std::string FirmwareModeLine = "EEPROM Mode: C2 (firmware)";

class TEraseFaultTest : public TCommandTest, public ::testing::WithParamInterface<TFaultCase> {};

// Runs one erase with the injected fault and compares the pane lines, the write count, the mode
// byte and each region against the case.
TEST_P(TEraseFaultTest, StopsAtTheFirstFailure) {
    const TFaultCase &c = GetParam();
    Start(ModeFirmware, c.Settings);
    Panes->Checked = c.Boxes;
    Erase();

    EXPECT_EQ(Panes->Progress(), c.Progress);
    EXPECT_EQ(Sim->Writes().size(), c.WritesIssued);
    EXPECT_EQ(Panes->DeviceLines[1], c.SerialLine);
    EXPECT_EQ(Panes->DeviceLines[2], c.ModeLine);

    const TImage image = Sim->Image();
    // Checked first so the region iterators below cannot run past a short image.
    ASSERT_EQ(image.size(), EEPROMSize);
    EXPECT_EQ(image[ModeByte], c.ModeByteAfter);
    // The Plug and Play entry starts at byte 1 because the mode byte at 0 is compared with
    // ModeByteAfter above.
    const TEepromRegion regions[] = {{1, 7}, BulkRegion, SerialRegion, UserRegion};
    for (std::size_t r = 0; r < 4; ++r) {
        SCOPED_TRACE("region at " + std::to_string(regions[r].Address));
        const auto first = image.begin() + regions[r].Address;
        const auto last = first + regions[r].Length;
        // Regions marked Any are left unchecked.
        if (c.Regions[r] == TRegionState::Unchanged) {
            EXPECT_TRUE(std::equal(first, last, Initial.begin() + regions[r].Address));
        } else if (c.Regions[r] == TRegionState::Zero) {
            EXPECT_TRUE(std::all_of(first, last, [](uint8_t b) { return b == 0; }));
        }
    }
}

using S = TRegionState;

// Verify addresses print as four hex digits: the protected range 100-120 is decimal, so its first
// byte shows as 0064, while 0x1F40 shows as 1F40. Protecting byte 0 makes the fifth write, the
// one-byte fix-up, fail its read-back, so the mode stays C2. With the user area protected, nine
// writes (four bulk, the fix-up, four user) leave the mode at C0. Statuses show in hex: 31 as 1F,
// 30 as 1E, and the unplugged device's status as 48F.
INSTANTIATE_TEST_SUITE_P(
    Faults, TEraseFaultTest,
    ::testing::Values(TFaultCase{"UnplugDuringBulk",
                                 {{"VORLIX_SIM_UNPLUG_AFTER_WRITES", "2"}},
                                 DefaultBoxes,
                                 Joined({RegionLines("Erasing Firmware...", 3), {"error 48F during erase"}}),
                                 3,
                                 SimSerialLine,
                                 FirmwareModeLine,
                                 {S::Unchanged, S::Any, S::Unchanged, S::Unchanged},
                                 0xC2},
                      TFaultCase{"UnplugDuringSerial",
                                 {{"VORLIX_SIM_UNPLUG_AFTER_WRITES", "9"}},
                                 AllBoxes,
                                 Joined({RegionLines("Erasing PnP..."),
                                         RegionLines("Erasing Firmware..."),
                                         RegionLines("Erasing SN & Hashes...", 2),
                                         {"error 48F during erase"}}),
                                 10,
                                 SimSerialLine,
                                 "EEPROM Mode: 00 (erased)",
                                 {S::Zero, S::Zero, S::Any, S::Unchanged},
                                 0x00},
                      TFaultCase{"WriteRefused",
                                 {{"VORLIX_SIM_WRITE_STATUS", "31"}},
                                 DefaultBoxes,
                                 Joined({RegionLines("Erasing Firmware...", 1), {"error 1F during erase"}}),
                                 1,
                                 SimSerialLine,
                                 FirmwareModeLine,
                                 {S::Unchanged, S::Unchanged, S::Unchanged, S::Unchanged},
                                 0xC2},
                      TFaultCase{"VerifyReadFails",
                                 {{"VORLIX_SIM_READ_STATUS", "30"}},
                                 DefaultBoxes,
                                 Joined({RegionLines("Erasing Firmware..."), {"error 1E during verify"}}),
                                 4,
                                 SimSerialLine,
                                 FirmwareModeLine,
                                 {S::Unchanged, S::Zero, S::Unchanged, S::Unchanged},
                                 0xC2},
                      TFaultCase{"ProtectedBulkBytes",
                                 {{"VORLIX_SIM_PROTECT", "100-120"}},
                                 DefaultBoxes,
                                 Joined({RegionLines("Erasing Firmware..."), {"verify failed at 0064"}}),
                                 4,
                                 SimSerialLine,
                                 FirmwareModeLine,
                                 {S::Unchanged, S::Any, S::Unchanged, S::Unchanged},
                                 0xC2},
                      TFaultCase{"ProtectedModeByte",
                                 {{"VORLIX_SIM_PROTECT", "0-0"}},
                                 DefaultBoxes,
                                 Joined({RegionLines("Erasing Firmware..."), {"verify failed at 0000"}}),
                                 5,
                                 SimSerialLine,
                                 FirmwareModeLine,
                                 {S::Unchanged, S::Zero, S::Unchanged, S::Unchanged},
                                 0xC2},
                      TFaultCase{"ProtectedUserArea",
                                 {{"VORLIX_SIM_PROTECT", "0x1F40-0x1FFF"}},
                                 DefaultBoxes,
                                 Joined({RegionLines("Erasing Firmware..."),
                                         RegionLines("Erasing User Area..."),
                                         {"verify failed at 1F40"}}),
                                 9,
                                 SimSerialLine,
                                 "EEPROM Mode: C0 (plain)",
                                 {S::Unchanged, S::Zero, S::Unchanged, S::Any},
                                 0xC0}),
    TCaseName());

} // namespace
