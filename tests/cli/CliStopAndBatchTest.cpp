// SIGTERM during an erase stops it between passes, never inside one; the batch erases one
// device after another across an unplug and a replug, with a report each and one summary.

#include "CliFixture.h"

#include <filesystem>
#include <set>

namespace {

TEST_F(TCliTest, SigtermMidEraseStopsAtAPassBoundary) {
    // A modelled write time long enough that the signal lands while a bulk pass is written.
    Sim.Set("PAGE_WRITE_US", "2000");
    TCliProcess process({"erase", "--report", Path("report.json")});
    ASSERT_TRUE(process.WaitForOutput(" ... pass 2 of 4 (zeros)"));
    process.Terminate();
    const TCliResult result = process.Finish();

    EXPECT_EQ(result.ExitCode, 130) << result.Err;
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

TEST_F(TCliTest, RepeatErasesEachDeviceOfASequenceWithAReportEachAndOneSummary) {
    const std::string reports = Path("reports");
    std::filesystem::create_directory(reports);
    Sim.Set("SEQUENCE", "1111222233334444=" + Path("first.bin") + ",AAAABBBBCCCCDDDD=" + Path("second.bin"));
    // The batch ends when no third device comes within the wait.
    const TCliResult result = Run({"erase", "--repeat", "--wait", "1", "--report", reports});

    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    std::set<std::string> serials;
    for (const auto &entry : std::filesystem::directory_iterator(reports)) {
        const QJsonObject report = ReadJson(entry.path().string());
        EXPECT_EQ(report["result"].toString(), "erased");
        serials.insert(report["serial_text_before"].toString().toStdString());
    }
    EXPECT_EQ(serials, (std::set<std::string>{"1111-2222-3333-4444", "AAAA-BBBB-CCCC-DDDD"}));
    for (const char *image : {"first.bin", "second.bin"}) {
        SCOPED_TRACE(image);
        const TImage bytes = ReadImageFile(Path(image));
        ASSERT_EQ(bytes.size(), 8192u);
        EXPECT_EQ(bytes[0], 0xC0);
        EXPECT_TRUE(AllZero(bytes, BulkSpan));
        EXPECT_TRUE(AllZero(bytes, UserSpan));
    }

    const std::vector<std::string> lines = Lines(result.Out);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Done."), 2);
    const auto summary = std::find(lines.begin(), lines.end(), "Serial               Result   First failure");
    ASSERT_NE(summary, lines.end()) << result.Out;
    EXPECT_EQ(std::vector<std::string>(summary + 1, lines.end()),
              (std::vector<std::string>{"1111-2222-3333-4444  erased   -", "AAAA-BBBB-CCCC-DDDD  erased   -"}));
}

} // namespace
