// What a user of erase and backup tools relies on: the report as a record of the erase, names
// in a folder that never replace a file, a restore that refuses another unit's backup and says
// what it left, verify and --dry-run, texts and file names kept as they are, and waits that
// mean what they say.

#include "tests/cli/CliFixture.h"

#include "tests/cli/ChildCli.h"

#include <QCryptographicHash>

#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The reports and backups of a folder, by name: not the journal of the reports nor the batch's
// list beside them.
std::vector<std::string> FilesIn(const std::string &folder) {
    // Gives the report and backup names, excluding the journal and the batch's list, so that
    // counts and name checks see only per-unit files.
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != "journal.jsonl" && name.rfind("batch_", 0) != 0)
            names.push_back(name);
    }
    // Directory order is unspecified, so the names are sorted to keep the results the same from
    // run to run.
    std::sort(names.begin(), names.end());
    return names;
}

// Like writing a serial onto KnownImage, but it starts from any image, which it takes by value and
// returns changed.
TImage WithSerial(TImage image, uint64_t serial) {
    for (std::size_t i = 0; i < 8; ++i)
        image[SerialSpan.First + i] = static_cast<uint8_t>(serial >> (8 * i));
    return image;
}

TEST_F(TCliTest, ReportRecordsTheMethodTimesHostToolCommandLineOperatorNoteAndStatus) {
    // The arguments are kept so that the record's command_line can be compared with exactly what
    // was run.
    const std::vector<std::string> arguments{"erase",      "--backup", Path("unit.bin"), "--report",     Path("r.json"),
                                             "--operator", "J. Doe",   "--note",         "rack 4, bay 2"};
    const TCliResult result = RunCliChild(arguments);
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const QJsonObject report = ReadJson(Path("r.json"));

    EXPECT_EQ(report["method"]["name"].toString(), "overwrite");
    EXPECT_EQ(report["method"]["passes"].toArray(), QJsonArray({"random", "zeros", "ones", "zeros"}));
    // Only a phrase is required in the verification text, so it may carry more wording.
    EXPECT_NE(report["method"]["verification"].toString().indexOf("compared with zeros"), -1);
    EXPECT_EQ(report["passes_asked"].toInt(), 4);
    // bulk and user are the default regions, and both must show all four passes written and
    // verified.
    for (const char *region : {"bulk", "user"}) {
        EXPECT_EQ(ReportRegion(report, region)["passes_written"].toInt(), 4) << region;
        EXPECT_TRUE(ReportRegion(report, region)["verified"].toBool()) << region;
    }
    EXPECT_EQ(report["result"].toString(), "erased");
    EXPECT_EQ(report["exit_status"].toInt(), 0);
    // Times to the millisecond, the duration between them.
    const std::string start = report["start_time"].toString().toStdString();
    const std::string end = report["end_time"].toString().toStdString();
    // A UTC time to the millisecond, such as YYYY-MM-DDTHH:MM:SS.mmmZ, is 24 characters long, with
    // the '.' at index 19.
    ASSERT_EQ(start.size(), 24u) << start;
    EXPECT_EQ(start[19], '.');
    EXPECT_EQ(start.back(), 'Z');
    // Both times have the same fixed-width UTC format, so comparing them as strings orders them in
    // time.
    EXPECT_LE(start, end);
    EXPECT_GE(report["duration_seconds"].toDouble(), 0.0);
    EXPECT_LT(report["duration_seconds"].toDouble(), 120.0);
    // The buffer is zeroed and gethostname is given one byte less than its size, so the name stays
    // terminated even if it is cut short.
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(report["host"].toString().toStdString(), host);
    EXPECT_EQ(report["program"].toString(), "vorlix-cli");
    EXPECT_EQ(report["version"].toString(), PROJECT_VERSION);
    EXPECT_EQ(report["library"].toString().toStdString(), std::string(SIM_LIBRARY_DIR) + "/libdavlux.so");
    // The recorded command line starts with the program path as run, followed by each argument
    // unchanged.
    QJsonArray commandLine{VORLIX_CLI};
    for (const std::string &argument : arguments)
        commandLine.append(QString::fromStdString(argument));
    EXPECT_EQ(report["command_line"].toArray(), commandLine);
    EXPECT_EQ(report["operator"].toString(), "J. Doe");
    EXPECT_EQ(report["note"].toString(), "rack 4, bay 2");
    // QCryptographicHash's toHex gives lower-case hex, which is the form the record's digest must
    // take.
    EXPECT_EQ(
        report["backup_sha256"].toString(),
        QCryptographicHash::hash(QByteArray::fromStdString(ReadFile(Path("unit.bin"))), QCryptographicHash::Sha256)
            .toHex());
}

TEST_F(TCliTest, FolderNamesAreUniqueAndNeverReplaceAFile) {
    // A report and a backup each, named from the serial text, the command and the time to the
    // millisecond; a second run in the same folder adds files and replaces none.
    fs::create_directory(Path("out"));
    // "out/" with a slash and "out" without are both taken as the folder.
    ASSERT_EQ(Run({"erase", "--report", Path("out/"), "--backup", Path("out")}).ExitCode, 0);
    // The device is reset so that the second erase reads the same serial and would produce the
    // same names, apart from the time.
    Sim.WriteImage(Initial);
    ASSERT_EQ(Run({"erase", "--report", Path("out/"), "--backup", Path("out")}).ExitCode, 0);
    const std::vector<std::string> names = FilesIn(Path("out"));
    // Two reports and two backups: the second run replaced neither of the first run's files.
    ASSERT_EQ(names.size(), 4u);
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        // "5A17-0C93-21E4-7B08_erase_20261216T135007.123Z.json"
        EXPECT_EQ(name.rfind(std::string(KnownSerialText) + "_erase_", 0), 0u);
        // The serial text (19 characters) plus "_erase_" (7) ends at index 26, then the
        // 15-character date and time put the '.' at 41 and, after three millisecond digits, the
        // 'Z' at 45.
        EXPECT_EQ(name.substr(26 + 15, 1), ".");
        EXPECT_EQ(name.substr(26 + 19, 1), "Z");
    }
    for (const std::string &name : names) {
        if (name.size() > 4 && name.substr(name.size() - 4) == ".bin") {
            // Each backup holds the image as it was before its erase.
            EXPECT_EQ(ReadImageFile(Path("out/" + name)), Initial) << name;
        }
    }
}

TEST_F(TCliTest, UnitsWhoseSerialTextsAreAlikeEachGetTheirBackupAndReport) {
    // Three erased units read 0000-0000-0000-0000 alike, one right after another.
    const TImage erased = WithSerial(KnownImage(), 0);
    for (const char *name : {"a.bin", "b.bin", "c.bin"})
        WriteFile(Path(name), std::string(erased.begin(), erased.end()));
    // Three devices all report serial 0, each with its own image file.
    Sim.Set("SEQUENCE", "0=" + Path("a.bin") + ",0=" + Path("b.bin") + ",0=" + Path("c.bin"));
    fs::create_directory(Path("out"));
    const TCliResult result =
        Run({"erase", "--repeat", "--wait", "1", "--report", Path("out"), "--backup", Path("out")});

    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    const std::vector<std::string> names = FilesIn(Path("out"));
    // Three reports and three backups means no unit's file replaced another's.
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string &n) { return n.find(".json") != n.npos; }),
              3);
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string &n) { return n.find(".bin") != n.npos; }),
              3);
    for (const std::string &name : names) {
        EXPECT_EQ(name.rfind("0000-0000-0000-0000_erase_", 0), 0u) << name;
        if (name.find(".bin") != std::string::npos) {
            EXPECT_EQ(ReadImageFile(Path("out/" + name)), erased) << name;
        }
    }
}

TEST_F(TCliTest, WaitZeroEndsTheBatchWithoutWaitingForANextDevice) {
    // A single device with no image file, so the batch has exactly one unit to erase.
    Sim.Set("SEQUENCE", "1111222233334444");
    const auto start = std::chrono::steady_clock::now();
    const TCliResult batch = Run({"erase", "--repeat", "--wait", "0"});
    EXPECT_EQ(batch.ExitCode, 0) << batch.Err;
    // Thirty seconds is a generous bound; a batch that waited for a next device would not end at
    // all.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    // The summary row pairs the serial text with its result, and "-" stands for no failure.
    EXPECT_NE(batch.Out.find("1111-2222-3333-4444  erased   -"), std::string::npos) << batch.Out;
}

TEST_F(TCliTest, AWaitBeyondWhatTheClockHoldsIsForEverNeverNone) {
    // No device is present until a rescan, so info must wait for one to appear.
    Sim.Set("DEVICES", "0");
    Sim.Set("DEVICES_AFTER_RESCAN", "1");
    // Both values are beyond what the clock can hold; each must mean waiting with no limit, not
    // returning at once with no device.
    for (const char *wait : {"1e300", "inf"}) {
        SCOPED_TRACE(wait);
        const TCliResult info = Run({"info", "--wait", wait});
        EXPECT_EQ(info.ExitCode, 0) << info.Err;
        EXPECT_EQ(OutputLines(info.Out), IdentityLines());
    }
}

TEST_F(TCliTest, RestoreRefusesAnotherUnitsBackupUnlessToldAndSaysWhatItLeft) {
    const TImage other = WithSerial(KnownImage(), 0x1111222233334444u);
    WriteFile(Path("other.bin"), std::string(other.begin(), other.end()));
    // other.bin carries another serial, so a restore that includes the serial region must be
    // refused.
    const TCliResult refused = Run({"restore", Path("other.bin"), "--regions", "bulk,serial"});
    // Exit 2, and the simulator saw no write and the image is unchanged: the refusal comes before
    // anything is written.
    EXPECT_EQ(refused.ExitCode, 2) << refused.Err;
    EXPECT_NE(refused.Err.find("the backup's serial region holds 1111-2222-3333-4444, this device's " +
                               std::string(KnownSerialText)),
              std::string::npos)
        << refused.Err;
    EXPECT_NE(refused.Err.find("--other-unit"), std::string::npos);
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(Sim.Eeprom(), Initial);

    // Told so, it writes it; the mode byte it left (C0 after an erase) is not the backup's.
    ASSERT_EQ(Run({"erase"}).ExitCode, 0);
    const TCliResult restored = Run({"restore", Path("other.bin"), "--regions", "bulk,serial,user", "--other-unit"});
    EXPECT_EQ(restored.ExitCode, 0) << restored.Err;
    const TImage image = Sim.Eeprom();
    // From offset 8 on, the device holds the backup, but byte 0 is not part of these regions and
    // stays C0.
    EXPECT_TRUE(SameBytes(image, other, {8, 8184}));
    EXPECT_EQ(image[0], 0xC0);
    EXPECT_NE(restored.Err.find("the EEPROM mode byte stays C0 (plain); the backup's is C2 (firmware)"),
              std::string::npos)
        << restored.Err;
    // The message gives the exact command that would also restore the mode byte, and running it
    // must give back the whole backup.
    EXPECT_NE(restored.Err.find("vorlix-cli restore " + Path("other.bin") + " --regions pnp --force"),
              std::string::npos);
    // Which, as said, gives the backup back whole.
    ASSERT_EQ(Run({"restore", Path("other.bin"), "--regions", "pnp", "--force"}).ExitCode, 0);
    EXPECT_EQ(Sim.Eeprom(), other);
}

TEST_F(TCliTest, TheReadmesUndoGivesTheOriginalBack) {
    // Erase with a backup, then restore as the README shows it: the unit is as it was.
    ASSERT_EQ(Run({"erase", "--backup", Path("unit.bin"), "--report", Path("reports.json")}).ExitCode, 0);
    // The regions are those of the README's undo, and "--force" is included; the restore must
    // succeed with no message at all.
    const TCliResult undo = Run({"restore", Path("unit.bin"), "--regions", "pnp,bulk,user", "--force"});
    EXPECT_EQ(undo.ExitCode, 0) << undo.Err;
    EXPECT_EQ(undo.Err, "");
    EXPECT_EQ(Sim.Eeprom(), Initial);
}

TEST_F(TCliTest, VerifyComparesTheDeviceWithAFile) {
    WriteFile(Path("same.bin"), std::string(Initial.begin(), Initial.end()));
    TImage changed = Initial;
    // 7700 is 0x1E14, so the mismatch is reported at 1E14, an address inside the user area.
    changed[7700] ^= 0xFF;
    WriteFile(Path("changed.bin"), std::string(changed.begin(), changed.end()));

    const TCliResult same = Run({"verify", Path("same.bin")});
    EXPECT_EQ(same.ExitCode, 0) << same.Err;
    const TCliResult differs = Run({"verify", Path("changed.bin")});
    EXPECT_EQ(differs.ExitCode, 1);
    const std::vector<std::string> lines = OutputLines(differs.Out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("verify failed at 1E14", 0), 0u) << lines.back();
    // Only the listed regions count.
    EXPECT_EQ(Run({"verify", Path("changed.bin"), "--regions", "pnp,bulk,serial"}).ExitCode, 0);
    EXPECT_EQ(Run({"verify", Path("changed.bin"), "--regions", "user"}).ExitCode, 1);
    EXPECT_TRUE(Writes().empty());
}

TEST_F(TCliTest, DryRunSaysWhatWouldBeWrittenAndWritesNothing) {
    const TCliResult erase = Run({"erase", "--dry-run", "--backup", Path("unit.bin"), "--report", Path("r.json")});
    EXPECT_EQ(erase.ExitCode, 0) << erase.Err;
    const std::vector<std::string> lines = OutputLines(erase.Out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Dry run: nothing is written."), lines.end()) << erase.Out;
    // Firmware 8-7663 is the bulk area that the erase would overwrite.
    for (const std::string &said :
         {std::string("Would save the whole EEPROM to ") + Path("unit.bin"),
          std::string("Would erase Firmware (8-7663)"), std::string("Would erase User Area"),
          std::string("from C2 (firmware) to C0 (plain)"), "Would write the report to " + Path("r.json")})
        EXPECT_NE(erase.Out.find(said), std::string::npos) << said;

    WriteFile(Path("image.bin"), std::string(Initial.begin(), Initial.end()));
    const TCliResult restore = Run({"restore", Path("image.bin"), "--regions", "user", "--dry-run"});
    EXPECT_EQ(restore.ExitCode, 0) << restore.Err;
    // The user region is 512 bytes long, and the file equals the device, so none differ.
    EXPECT_NE(restore.Out.find("0 of 512 bytes differ"), std::string::npos) << restore.Out;

    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(Sim.Eeprom(), Initial);
    // A dry run creates neither the backup nor the report.
    EXPECT_FALSE(FileExists(Path("unit.bin")));
    EXPECT_FALSE(FileExists(Path("r.json")));
}

TEST_F(TCliTest, DeviceNameInJsonIsTheLinesTextWithItsRawBytesBeside) {
    // "Caf" + an invalid byte + " " + "é" in UTF-8.
    const std::string name = "Caf\xE9 \xC3\xA9";
    const TCliResult lines = RunCliChild({"info"}, {{"VORLIX_SIM_PRODUCT", name}});
    EXPECT_EQ(OutputLines(lines.Out).front(), "Found " + name);
    const TCliResult json = RunCliChild({"info", "--json"}, {{"VORLIX_SIM_PRODUCT", name}});
    ASSERT_EQ(json.ExitCode, 0) << json.Err;
    const QJsonObject identity = QJsonDocument::fromJson(QByteArray::fromStdString(json.Out)).object();
    // The invalid byte becomes U+FFFD (EF BF BD in UTF-8), while the valid "é" is kept.
    EXPECT_EQ(identity["name"].toString(), QString::fromUtf8("Caf\xEF\xBF\xBD \xC3\xA9"));
    // name_hex gives the seven raw bytes as lower-case hex, invalid byte included, so the exact
    // name can still be recovered.
    EXPECT_EQ(identity["name_hex"].toString(), "436166e920c3a9");

    const TCliResult erase = RunCliChild({"erase", "--report", Path("r.json")}, {{"VORLIX_SIM_PRODUCT", name}});
    ASSERT_EQ(erase.ExitCode, 0) << erase.Err;
    const QJsonObject report = ReadJson(Path("r.json"));
    EXPECT_EQ(report["device"].toString(), identity["name"].toString());
    EXPECT_EQ(report["device_hex"].toString(), "436166e920c3a9");
}

TEST_F(TCliTest, FileNamesAreUsedByteForByteWhateverTheLocale) {
    // Not UTF-8: the bytes are the name, in any locale.
    const std::string backup = Path("unit-\xFF\xFE.bin");
    const std::string report = Path("r\xE9port.json");
    const TCliResult result =
        RunCliChild({"erase", "--backup", backup, "--report", report}, {{"LC_ALL", "C"}, {"LANG", "C"}});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(ReadImageFile(backup), Initial);
    EXPECT_TRUE(FileExists(report));
    const TCliResult restore =
        RunCliChild({"restore", backup, "--regions", "bulk,user", "--report", Path("\xE9.json")}, {{"LC_ALL", "C"}});
    EXPECT_EQ(restore.ExitCode, 0) << restore.Err;
    EXPECT_TRUE(FileExists(Path("\xE9.json")));
}

TEST_F(TCliTest, ARegionListErrorNamesTheBadItem) {
    for (const auto &[list, said] : {std::pair{"bulk,firmware", "unknown region 'firmware'"},
                                     std::pair{"bulk,,user", "an empty item"}, std::pair{"user,", "an empty item"}}) {
        SCOPED_TRACE(list);
        const TCliResult result = Run({"erase", "--regions", list});
        EXPECT_EQ(result.ExitCode, 2);
        EXPECT_NE(result.Err.find(std::string("--regions: ") + said), std::string::npos) << result.Err;
    }
    // An empty call log means a bad region list is rejected before the device is opened.
    EXPECT_TRUE(Sim.CallLog().empty());
}

TEST_F(TCliTest, HelpShowsEachCommandsDefaultsExitStatusesAndAnExampleUnderTheProgramsName) {
    for (const char *command : {"info", "erase", "dump", "restore", "verify"}) {
        SCOPED_TRACE(command);
        const TCliResult help = Run({command, "--help"});
        EXPECT_EQ(help.ExitCode, 0);
        EXPECT_NE(help.Out.find(std::string("Usage: vorlix-cli ") + command), std::string::npos) << help.Out;
        // Help must name the program as vorlix-cli, not by the full path it was run from.
        EXPECT_EQ(help.Out.find(VORLIX_CLI), std::string::npos) << "the full path in " << help.Out;
        EXPECT_NE(help.Out.find("Exit status: 0 "), std::string::npos) << help.Out;
        EXPECT_NE(help.Out.find(std::string("Example: vorlix-cli ") + command), std::string::npos) << help.Out;
    }
    EXPECT_NE(Run({"erase", "--help"}).Out.find("(default bulk,user)"), std::string::npos);
    const TCliResult all = Run({"--help-all"});
    EXPECT_EQ(all.ExitCode, 0) << all.Err;
    for (const char *option : {"--json", "--backup", "--other-unit", "--dry-run", "--operator", "--format"})
        EXPECT_NE(all.Out.find(option), std::string::npos) << option;
    // Help never touches the device.
    EXPECT_TRUE(Sim.CallLog().empty());
}

TEST_F(TCliTest, OptionsMayComeBeforeTheCommand) {
    // The options come before the command and must still apply to the erase.
    const TCliResult result = Run({"--regions", "serial", "--report", Path("r.json"), "erase"});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    const TImage image = Sim.Eeprom();
    EXPECT_TRUE(AllZero(image, SerialSpan));
    // Only the serial region is erased; bulk keeps its bytes because "--regions" replaced the
    // default list.
    EXPECT_TRUE(SameBytes(image, Initial, BulkSpan));
    EXPECT_EQ(ReadJson(Path("r.json"))["result"].toString(), "erased");
}

} // namespace
