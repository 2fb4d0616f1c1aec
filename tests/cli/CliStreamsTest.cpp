// Signals and streams: SIGHUP stops an erase at a pass boundary as SIGTERM does, a stdout
// whose reader went away never abandons an erase mid-pass, a stdout that cannot be written is
// an error, a closed stdout or stderr is never replaced by a file the program opens; the exit
// status after a signal is 128 + its number.

#include "tests/cli/CliFixture.h"

#include "tests/cli/ChildCli.h"

#include <csignal>
#include <filesystem>
#include <unistd.h>

namespace {

// After a stop at a pass boundary: every write that went out is a whole bulk pass, as many as
// the report counts, the bulk area holds the last pass's pattern and nothing else changed.
void ExpectStoppedAtAPassBoundary(const TImage &initial, const std::vector<std::string> &writes, const TImage &image,
                                  const QJsonObject &report) {
    EXPECT_EQ(report["result"].toString(), "stopped");
    const int passes = ReportRegion(report, "bulk")["passes_written"].toInt();
    EXPECT_GE(passes, 1);
    EXPECT_LT(passes, 4);
    EXPECT_EQ(ReportRegion(report, "user")["passes_written"].toInt(), 0);
    EXPECT_EQ(writes, std::vector<std::string>(static_cast<std::size_t>(passes), "GenericVendorWrite 0 162 8 0 7656"));
    if (passes >= 2) {
        const uint8_t pattern = passes == 3 ? 0xFF : 0x00;
        EXPECT_TRUE(std::all_of(image.begin() + 8, image.begin() + 7664, [&](uint8_t b) { return b == pattern; }));
    }
    EXPECT_TRUE(SameBytes(image, initial, UserSpan));
    EXPECT_EQ(image[0], 0xC2);
}

TEST_F(TCliTest, HangUpAndTerminateStopAtAPassBoundaryWith128PlusTheSignal) {
    for (const auto &[number, status] : {std::pair{SIGHUP, 129}, std::pair{SIGTERM, 143}, std::pair{SIGINT, 130}}) {
        SCOPED_TRACE(status);
        Sim.WriteImage(Initial);
        Sim.ForgetCalls();
        const std::string reportPath = Path("report-" + std::to_string(status) + ".json");
        // A modelled write time long enough that the signal lands while a bulk pass is written.
        TChildCli process({"erase", "--report", reportPath}, {{"VORLIX_SIM_PAGE_WRITE_US", "2000"}});
        ASSERT_TRUE(process.WaitForOutput(" ... pass 2 of 4 (zeros)"));
        process.Signal(number);
        const TCliResult result = process.Finish();

        EXPECT_EQ(result.ExitCode, status) << result.Err;
        EXPECT_EQ(result.Out.find("Done."), std::string::npos);
        const QJsonObject report = ReadJson(reportPath);
        EXPECT_EQ(report["exit_status"].toInt(), status);
        ExpectStoppedAtAPassBoundary(Initial, Writes(), Sim.Eeprom(), report);
    }
}

TEST_F(TCliTest, ClosedStdoutStopsTheEraseAtAPassBoundaryAndTheReportIsWritten) {
    // As `vorlix-cli erase | head -4`: the reader goes away after the first pass line.
    TChildCli process({"erase", "--report", Path("report.json")}, {{"VORLIX_SIM_PAGE_WRITE_US", "2000"}});
    ASSERT_TRUE(process.WaitForOutput(" ... pass 1 of 4 (random)"));
    process.CloseOutput();
    const TCliResult result = process.Finish();

    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    EXPECT_NE(result.Err.find("vorlix-cli: standard output: Broken pipe"), std::string::npos) << result.Err;
    const QJsonObject report = ReadJson(Path("report.json"));
    EXPECT_EQ(report["exit_status"].toInt(), 1);
    EXPECT_EQ(report["failure"].toString(), "standard output: Broken pipe");
    ExpectStoppedAtAPassBoundary(Initial, Writes(), Sim.Eeprom(), report);
}

TEST_F(TCliTest, FailedWriteToStdoutIsExit1WithTheReason) {
    TChildSetup full;
    full.StdoutFile = "/dev/full";
    for (const std::vector<std::string> &arguments :
         std::vector<std::vector<std::string>>{{"info"}, {"info", "--json"}, {"dump"}, {"dump", "--output", "-"}}) {
        SCOPED_TRACE(arguments.back());
        const TCliResult result = RunCliChild(arguments, {}, full);
        EXPECT_EQ(result.ExitCode, 1) << result.Err;
        EXPECT_NE(result.Err.find("vorlix-cli: standard output: No space left on device"), std::string::npos)
            << result.Err;
    }
    EXPECT_TRUE(Writes().empty());
}

// As `vorlix-cli ... >&-` or `2>&-`: the descriptor is closed when the program starts.
TChildSetup Closed(int descriptor) {
    TChildSetup setup;
    setup.BeforeExec = [descriptor] { close(descriptor); };
    return setup;
}

bool Holds(const TImage &bytes, const std::string &text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// The files the library opens after the start (the simulator's call log, then the device's
// image) would take a closed descriptor and get the program's lines.
void ExpectNoFileHolds(const std::string &folder, const std::string &text) {
    for (const std::filesystem::directory_entry &entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        EXPECT_FALSE(Holds(ReadImageFile(entry.path().string()), text)) << entry.path() << " holds " << text;
    }
}

TEST_F(TCliTest, ClosedStdoutStaysClosedAndNoFileGetsTheLines) {
    const TCliResult info = RunCliChild({"info"}, {}, Closed(STDOUT_FILENO));
    EXPECT_EQ(info.ExitCode, 1) << info.Err;
    EXPECT_NE(info.Err.find("vorlix-cli: standard output: Bad file descriptor"), std::string::npos) << info.Err;
    EXPECT_EQ(Sim.Eeprom(), Initial);
    ExpectNoFileHolds(Path(""), "Found TARQO");

    // A dump to a file prints nothing, so the closed stdout changes nothing.
    const TCliResult dump = RunCliChild({"dump", "--output", Path("dump.bin")}, {}, Closed(STDOUT_FILENO));
    EXPECT_EQ(dump.ExitCode, 0) << dump.Err;
    EXPECT_EQ(ReadImageFile(Path("dump.bin")), Initial);
    EXPECT_EQ(Sim.Eeprom(), Initial);
    EXPECT_TRUE(Writes().empty());
}

TEST_F(TCliTest, ClosedStderrStaysClosedAndNoFileGetsTheMessages) {
    // The short read's message comes once the image file is open.
    Sim.Set("READ_LIMIT", "4096");
    const TCliResult dump = RunCliChild({"dump"}, {}, Closed(STDERR_FILENO));
    EXPECT_EQ(dump.ExitCode, 1);
    EXPECT_EQ(dump.Out, "");
    EXPECT_EQ(Sim.Eeprom(), Initial);
    ExpectNoFileHolds(Path(""), "short read");
    Sim.Set("READ_LIMIT", "8192");

    // The batch's "Unplug the device." comes while the unit's image file is open.
    const std::string reports = Path("reports");
    std::filesystem::create_directory(reports);
    Sim.Set("SEQUENCE", std::string("5A170C9321E47B08=") + Sim.ImagePath());
    const TCliResult batch =
        RunCliChild({"erase", "--repeat", "--wait", "1", "--report", reports}, {}, Closed(STDERR_FILENO));
    EXPECT_EQ(batch.ExitCode, 0);
    EXPECT_NE(batch.Out.find("5A17-0C93-21E4-7B08  erased   -"), std::string::npos) << batch.Out;
    const TImage image = Sim.Eeprom();
    ASSERT_EQ(image.size(), Initial.size());
    ExpectNoFileHolds(Path(""), "Unplug the device.");
    ExpectNoFileHolds(Path(""), "Waiting for");
    EXPECT_EQ(image[0], 0xC0);
    EXPECT_TRUE(SameBytes(image, Initial, {1, 7}));
    EXPECT_TRUE(AllZero(image, BulkSpan));
    EXPECT_TRUE(SameBytes(image, Initial, SerialSpan));
    EXPECT_TRUE(AllZero(image, UserSpan));
}

TEST_F(TCliTest, RawDumpGoesToAPipeOrAFileAndNeverToATerminal) {
    for (const std::vector<std::string> &arguments : std::vector<std::vector<std::string>>{
             {"dump", "--format", "bin"}, {"dump", "--output", "-"}, {"dump", "--output", "-", "--format", "bin"}}) {
        SCOPED_TRACE(arguments.back());
        const TCliResult raw = RunCliChild(arguments);
        EXPECT_EQ(raw.ExitCode, 0) << raw.Err;
        EXPECT_EQ(TImage(raw.Out.begin(), raw.Out.end()), Initial);
    }
    const TCliResult hex = RunCliChild({"dump", "--output", "-", "--format", "hex"});
    EXPECT_EQ(hex.ExitCode, 0);
    EXPECT_EQ(hex.Out, RunCliChild({"dump"}).Out);

    // script(1) gives the program a terminal: the raw bytes are refused there, the line is not.
    QProcess script;
    script.start("script", {"-qec", QString(VORLIX_CLI) + " dump --format bin; echo status=$?", "/dev/null"});
    ASSERT_TRUE(script.waitForFinished(60000));
    const std::string terminal = script.readAllStandardOutput().toStdString();
    EXPECT_NE(terminal.find("the raw dump is not written to a terminal"), std::string::npos) << terminal;
    EXPECT_NE(terminal.find("status=2"), std::string::npos) << terminal;
}

} // namespace
