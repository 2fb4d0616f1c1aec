// What goes wrong: a device that goes away or keeps a range, a short read, and requests
// refused before anything is written; detection and binding failures with their statuses.

#include "tests/cli/CliFixture.h"

namespace {

// Once the simulator treats the device as unplugged the write fails; the run exits 1 and the
// report keeps the region, its passes and the raw status.
TEST_F(TCliTest, UnplugMidEraseFailsWithTheStatusAndTheRegionInTheReport) {
    // Two bulk passes go out; the third finds the device gone.
    Sim.Set("UNPLUG_AFTER_WRITES", "2");
    const TCliResult result = Run({"erase", "--report", Path("report.json")});

    EXPECT_EQ(result.ExitCode, 1);
    // The pass 3 heading is printed before its write is tried, so the listing ends with that
    // heading and then the error.
    EXPECT_EQ(OutputLines(result.Out),
              Joined({IdentityLines(),
                      {"Erasing Firmware...", " ... pass 1 of 4 (random)", " ... pass 2 of 4 (zeros)",
                       " ... pass 3 of 4 (ones)", "error 48F during erase"}}));
    const QJsonObject report = ReadJson(Path("report.json"));
    EXPECT_EQ(report["result"].toString(), "failed");
    EXPECT_EQ(report["failure"].toString(), "error 48F during erase");
    const QJsonObject bulk = ReportRegion(report, "bulk");
    EXPECT_EQ(bulk["passes_written"].toInt(), 2);
    EXPECT_FALSE(bulk["verified"].toBool());
    // The report gives the status in decimal: 1167 is 0x48F, the hex in the error text.
    EXPECT_EQ(bulk["failed_status"].toInt(), 1167);
    const QJsonObject user = ReportRegion(report, "user");
    // The user area is never reached after bulk fails, so it has no passes written.
    EXPECT_EQ(user["passes_written"].toInt(), 0);
    EXPECT_FALSE(user["verified"].toBool());
    // No mode fixup runs after a failure, so the first byte keeps its C2 value.
    EXPECT_FALSE(report.contains("mode_fixup"));
    EXPECT_EQ(report["mode_text_after"].toString(), "C2 (firmware)");
    const TImage image = Sim.Eeprom();
    // The last pass that reached bulk was pass 2, zeros, so bulk reads all zero while the user
    // area is untouched.
    EXPECT_TRUE(AllZero(image, BulkSpan));
    EXPECT_TRUE(SameBytes(image, Initial, UserSpan));
}

TEST_F(TCliTest, WriteProtectedRangeNamesTheFirstFailingAddress) {
    // The simulator keeps addresses 7700 to 7703 unwritable; 7700 is 0x1E14, the address in the
    // verify message.
    Sim.Set("PROTECT", "7700-7703");
    const TCliResult result = Run({"erase", "--report", Path("report.json")});

    EXPECT_EQ(result.ExitCode, 1);
    const std::vector<std::string> lines = OutputLines(result.Out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "verify failed at 1E14");
    const QJsonObject report = ReadJson(Path("report.json"));
    EXPECT_EQ(report["result"].toString(), "failed");
    // Bulk and the mode fixup both verify, so the kept range lies in the user area only.
    EXPECT_TRUE(ReportRegion(report, "bulk")["verified"].toBool());
    EXPECT_TRUE(report["mode_fixup"]["verified"].toBool());
    const QJsonObject user = ReportRegion(report, "user");
    // All four user passes count as written; only the read-back verify finds the kept bytes.
    EXPECT_EQ(user["passes_written"].toInt(), 4);
    EXPECT_FALSE(user["verified"].toBool());
    EXPECT_EQ(user["failed_address"].toInt(), 7700);
    // A verify mismatch records a failed address but no status, since no write call itself failed.
    EXPECT_FALSE(user.contains("failed_status"));
}

TEST_F(TCliTest, RestoreOntoAProtectedRangeFailsAtItsFirstAddressWithoutDone) {
    // This unit's backup: its serial region is the device's.
    TImage backup(8192, 0x5A);
    std::copy(Initial.begin() + SerialSpan.First, Initial.begin() + SerialSpan.First + SerialSpan.Length,
              backup.begin() + SerialSpan.First);
    WriteFile(Path("backup.bin"), std::string(backup.begin(), backup.end()));
    // Bytes 20 to 29 are kept; 20 is 0x0014, the four-digit hex in the expected message.
    Sim.Set("PROTECT", "20-29");
    const TCliResult result =
        Run({"restore", Path("backup.bin"), "--regions", "bulk,user", "--report", Path("report.json")});

    EXPECT_EQ(result.ExitCode, 1);
    // Restore stops once bulk fails to verify: no user heading and no Done line.
    EXPECT_EQ(OutputLines(result.Out), Joined({IdentityLines(), {"Restoring Firmware...", "verify failed at 0014"}}));
    const QJsonObject report = ReadJson(Path("report.json"));
    EXPECT_EQ(report["result"].toString(), "failed");
    // The report gives the first kept address, 20, in decimal.
    EXPECT_EQ(ReportRegion(report, "bulk")["failed_address"].toInt(), 20);
    EXPECT_EQ(ReportRegion(report, "user")["passes_written"].toInt(), 0);
    // The bulk area got its one write around the kept range; the user area was never written.
    const TImage image = Sim.Eeprom();
    // Bytes 8 through 19, just before the kept range, hold the backup's 0x5A.
    EXPECT_TRUE(std::all_of(image.begin() + 8, image.begin() + 20, [](uint8_t b) { return b == 0x5A; }));
    // {20, 10} covers bytes 20 through 29, the kept range, which still holds the device's values.
    EXPECT_TRUE(SameBytes(image, Initial, {20, 10}));
    EXPECT_TRUE(SameBytes(image, Initial, UserSpan));
}

TEST_F(TCliTest, ShortDumpReadIsAFailureNeverZeros) {
    // The simulator returns only 4096 of the 8192 bytes.
    Sim.Set("READ_LIMIT", "4096");
    const TCliResult printed = Run({"dump"});
    EXPECT_EQ(printed.ExitCode, 1);
    // Nothing is printed on a short read, not even the bytes that did come back.
    EXPECT_EQ(printed.Out, "");
    EXPECT_NE(printed.Err.find("short read during dump: 4096 of 8192 bytes"), std::string::npos) << printed.Err;

    EXPECT_EQ(Run({"dump", "--output", Path("dump.bin")}).ExitCode, 1);
    // With --output a short read leaves no file at all.
    EXPECT_FALSE(FileExists(Path("dump.bin")));
}

// Requests that must leave the device untouched.
struct TRefusalCase {
    // The case name, printed by PrintTo and used as the test's name.
    const char *Name;
    std::vector<std::string> Arguments; // "@name" stands for a file in the test's folder
    // 2 for requests refused before the device is touched, 1 for a read that fails during the
    // backup.
    int ExitCode;
    // Text that must appear somewhere in stderr.
    std::string Message;
    // Simulator settings applied before the run.
    TEnvironment Settings;
};

void PrintTo(const TRefusalCase &testCase, std::ostream *out) { *out << testCase.Name; }

class TRefusalTest : public TCliTest, public ::testing::WithParamInterface<TRefusalCase> {};

TEST_P(TRefusalTest, WritesNothing) {
    const TRefusalCase &c = GetParam();
    const std::string existing = "an earlier backup";
    // A file whose content must survive, an image of the right 8192 bytes, and one a byte short of
    // it.
    WriteFile(Path("existing.bin"), existing);
    WriteFile(Path("image.bin"), std::string(8192, '\x5A'));
    WriteFile(Path("short.bin"), std::string(8191, '\x5A'));
    for (const auto &[setting, value] : c.Settings)
        Sim.Set(setting, value);
    std::vector<std::string> arguments;
    for (const std::string &argument : c.Arguments)
        arguments.push_back(argument[0] == '@' ? Path(argument.substr(1)) : argument);

    const TCliResult result = Run(arguments);

    EXPECT_EQ(result.ExitCode, c.ExitCode);
    EXPECT_NE(result.Err.find(c.Message), std::string::npos) << result.Err;
    // Neither an erase nor a restore heading may be printed.
    EXPECT_EQ(result.Out.find("Erasing"), std::string::npos) << result.Out;
    EXPECT_EQ(result.Out.find("Restoring"), std::string::npos) << result.Out;
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(Sim.Eeprom(), Initial);
    EXPECT_EQ(ReadFile(Path("existing.bin")), existing);
    // The backup cases name new.bin; a failed backup must not leave it behind.
    EXPECT_FALSE(FileExists(Path("new.bin")));
}

// The last lambda names each case by its Name; READ_STATUS 31 is expected as error 1F, its hex
// form.
INSTANTIATE_TEST_SUITE_P(
    Requests, TRefusalTest,
    ::testing::Values(
        TRefusalCase{
            "ErasePnpWithoutForce", {"erase", "--regions", "bulk,pnp"}, 2, "may make the unit stop working", {}},
        TRefusalCase{"RestorePnpWithoutForce",
                     {"restore", "@image.bin", "--regions", "pnp"},
                     2,
                     "may make the unit stop working",
                     {}},
        TRefusalCase{"ExistingBackupFile", {"erase", "--backup", "@existing.bin"}, 2, "exists already", {}},
        TRefusalCase{"RestoreFileOfAnotherSize",
                     {"restore", "@short.bin", "--regions", "bulk"},
                     2,
                     "holds 8191 bytes, not 8192",
                     {}},
        TRefusalCase{"UnknownRegion", {"erase", "--regions", "bulk,firmware"}, 2, "--regions", {}},
        TRefusalCase{"BackupOnAShortRead",
                     {"erase", "--backup", "@new.bin"},
                     1,
                     "short read during backup: 100 of 8192 bytes; nothing was erased",
                     {{"READ_LIMIT", "100"}}},
        TRefusalCase{"BackupOnAFailedRead",
                     {"erase", "--backup", "@new.bin"},
                     1,
                     "error 1F during backup",
                     {{"READ_STATUS", "31"}}}),
    [](const ::testing::TestParamInfo<TRefusalCase> &testCase) { return std::string(testCase.param.Name); });

// Zero devices and two devices each print their own text on stderr alone and exit 3.
TEST_F(TCliTest, DetectionFailuresPrintTheWindowsTextsAndExit3) {
    struct {
        const char *Devices;
        const char *Text;
    } const cases[] = {
        {"0", "No TARQO USB devices found. Plug one in to erase it."},
        {"2", "Too many TARQO USB devices found; this program only erases one at a time."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Devices);
        // The device count reaches this run through its environment.
        const TCliResult result = Run({"erase"}, {{"VORLIX_SIM_DEVICES", c.Devices}});
        EXPECT_EQ(result.ExitCode, 3);
        EXPECT_EQ(result.Err, std::string(c.Text) + "\n");
        EXPECT_EQ(result.Out, "");
    }
    // Neither detection failure writes anything.
    EXPECT_TRUE(Writes().empty());
}

TEST_F(TCliTest, WaitRescansUntilADeviceIsPluggedIn) {
    // No device at first and one after a rescan, so --wait must rescan at least once to succeed.
    Sim.Set("DEVICES", "0");
    Sim.Set("DEVICES_AFTER_RESCAN", "1");
    const TCliResult result = Run({"info", "--wait", "30"});

    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(OutputLines(result.Out), IdentityLines());
    std::vector<std::string> expected{"ResolveDeviceIndex 4294967293"};
    // Between the two lookups each of the 32 slots, 0 through 31, is closed in order, and then the
    // device list is fetched again.
    for (int slot = 0; slot < 32; ++slot)
        expected.push_back("DAVLUX_CloseDevice " + std::to_string(slot));
    expected.insert(expected.end(), {"GetDevices", "ResolveDeviceIndex 4294967293"});
    const std::vector<std::string> calls = Sim.CallNames();
    // Only the start of the call log is compared; later calls are not checked.
    ASSERT_GE(calls.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
}

TEST_F(TCliTest, MissingLibraryEntryIsNamedAndExits4) {
    // The library in this folder lacks GetDevices; the run exits 4 and stderr names the missing
    // entry.
    const TCliResult result = Run({"info"}, {{"LD_LIBRARY_PATH", INCOMPLETE_LIBRARY_DIR}});
    EXPECT_EQ(result.ExitCode, 4);
    EXPECT_NE(result.Err.find("libdavlux.so lacks the required entry GetDevices"), std::string::npos) << result.Err;
}

} // namespace
