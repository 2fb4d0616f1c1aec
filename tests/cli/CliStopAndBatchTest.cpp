// SIGTERM during an erase stops it between passes, never inside one; the batch erases one
// device after another across an unplug and a replug, with a report each and one summary.

#include "tests/cli/CliFixture.h"

#include <filesystem>
#include <map>

namespace {

TEST_F(TCliTest, SigtermMidEraseStopsAtAPassBoundary) {
    // A modelled write time long enough that the signal lands while a bulk pass is written.
    Sim.Set("PAGE_WRITE_US", "2000");
    TCliProcess process({"erase", "--report", Path("report.json")});
    ASSERT_TRUE(process.WaitForOutput(" ... pass 2 of 4 (zeros)"));
    process.Terminate();
    const TCliResult result = process.Finish();

    // 128 + SIGTERM, as a shell reports a process ended by it.
    EXPECT_EQ(result.ExitCode, 143) << result.Err;
    EXPECT_EQ(result.Out.find("Done."), std::string::npos);
    EXPECT_EQ(result.Out.find("Erasing User Area..."), std::string::npos);
    const QJsonObject report = ReadJson(Path("report.json"));
    EXPECT_EQ(report["result"].toString(), "stopped");
    const int passes = ReportRegion(report, "bulk")["passes_written"].toInt();
    EXPECT_GE(passes, 2);
    EXPECT_LT(passes, 4);
    EXPECT_EQ(ReportRegion(report, "user")["passes_written"].toInt(), 0);

    // Every write that went out is a whole pass over the bulk area, and there are as many as
    // the report counts; the area holds the last pass's pattern throughout.
    const std::vector<std::string> writes = Writes();
    EXPECT_EQ(writes, std::vector<std::string>(static_cast<std::size_t>(passes), "GenericVendorWrite 0 162 8 0 7656"));
    const TImage image = Sim.Eeprom();
    const uint8_t pattern = passes == 3 ? 0xFF : 0x00;
    EXPECT_TRUE(std::all_of(image.begin() + 8, image.begin() + 7664, [&](uint8_t b) { return b == pattern; }));
    EXPECT_TRUE(SameBytes(image, Initial, UserSpan));
    EXPECT_EQ(image[0], 0xC2);
}

// KnownImage with the serial number a device of the sequence reports.
TImage ImageWithSerial(uint64_t serial) {
    TImage image = KnownImage();
    for (std::size_t i = 0; i < 8; ++i)
        image[SerialSpan.First + i] = static_cast<uint8_t>(serial >> (8 * i));
    return image;
}

// The JSON reports, or the backups, in a folder, by the serial text their names start with
// (not the journal of the reports nor the batch's list beside them).
std::map<std::string, std::string> FilesBySerial(const std::string &folder) {
    std::map<std::string, std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != "journal.jsonl" && name.rfind("batch_", 0) != 0)
            files[name.substr(0, 19)] = entry.path().string();
    }
    return files;
}

TEST_F(TCliTest, RepeatErasesEachDeviceOfASequenceWithABackupAndAReportEachAndOneSummary) {
    const std::string reports = Path("reports");
    const std::string backups = Path("backups");
    std::filesystem::create_directory(reports);
    std::filesystem::create_directory(backups);
    const TImage first = ImageWithSerial(0x1111222233334444u);
    const TImage second = ImageWithSerial(0xAAAABBBBCCCCDDDDu);
    WriteFile(Path("first.bin"), std::string(first.begin(), first.end()));
    WriteFile(Path("second.bin"), std::string(second.begin(), second.end()));
    Sim.Set("SEQUENCE", "1111222233334444=" + Path("first.bin") + ",AAAABBBBCCCCDDDD=" + Path("second.bin"));
    // The batch ends when no third device comes within the wait.
    const TCliResult result = Run({"erase", "--repeat", "--wait", "1", "--report", reports, "--backup", backups});

    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    const std::map<std::string, std::string> reportFiles = FilesBySerial(reports);
    const std::map<std::string, std::string> backupFiles = FilesBySerial(backups);
    ASSERT_EQ(reportFiles.size(), 2u);
    ASSERT_EQ(backupFiles.size(), 2u);
    for (const auto &[serial, initial] : {std::pair{"1111-2222-3333-4444", first}, {"AAAA-BBBB-CCCC-DDDD", second}}) {
        SCOPED_TRACE(serial);
        ASSERT_EQ(reportFiles.count(serial), 1u);
        const QJsonObject report = ReadJson(reportFiles.at(serial));
        EXPECT_EQ(report["result"].toString(), "erased");
        EXPECT_EQ(report["serial_text_before"].toString(), serial);
        ASSERT_EQ(backupFiles.count(serial), 1u);
        EXPECT_EQ(report["backup"].toString().toStdString(), backupFiles.at(serial));
        EXPECT_EQ(ReadImageFile(backupFiles.at(serial)), initial);
    }
    for (const char *image : {"first.bin", "second.bin"}) {
        SCOPED_TRACE(image);
        const TImage bytes = ReadImageFile(Path(image));
        ASSERT_EQ(bytes.size(), 8192u);
        EXPECT_EQ(bytes[0], 0xC0);
        EXPECT_TRUE(AllZero(bytes, BulkSpan));
        EXPECT_TRUE(AllZero(bytes, UserSpan));
    }

    const std::vector<std::string> lines = OutputLines(result.Out);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Done."), 2);
    const auto summary = std::find(lines.begin(), lines.end(), "Serial               Result   First failure");
    ASSERT_NE(summary, lines.end()) << result.Out;
    EXPECT_EQ(std::vector<std::string>(summary + 1, lines.end()),
              (std::vector<std::string>{"1111-2222-3333-4444  erased   -", "AAAA-BBBB-CCCC-DDDD  erased   -"}));
}

TEST_F(TCliTest, CtrlCWhileTheBatchWaitsEndsItWithTheSummary) {
    // One failing device, then none: the batch waits until Ctrl-C.
    Sim.Set("SEQUENCE", "1111222233334444");
    Sim.Set("WRITE_STATUS", "31");
    TCliProcess process({"erase", "--repeat"});
    ASSERT_TRUE(process.WaitForOutput("error 1F during erase\n"));
    process.Interrupt();
    const TCliResult result = process.Finish();

    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    const std::vector<std::string> lines = OutputLines(result.Out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"Serial               Result   First failure",
                                        "1111-2222-3333-4444  failed   error 1F during erase"}));
}

} // namespace
