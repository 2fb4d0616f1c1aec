// Each command's main path: the identity as lines and as JSON, the default erase's listing and
// what the device holds afterwards, the dump against the device's bytes, and the regions a
// --regions list selects.

#include "tests/cli/CliFixture.h"

#include "text/DisplayText.h"

namespace {

// The identity is printed two ways from one device; the JSON form must have exactly six keys, so
// any added or missing field fails the size check.
TEST_F(TCliTest, InfoPrintsTheWindowsIdentityLinesAndJsonFields) {
    const TCliResult lines = Run({"info"});
    EXPECT_EQ(lines.ExitCode, 0) << lines.Err;
    EXPECT_EQ(OutputLines(lines.Out), IdentityLines());

    const TCliResult json = Run({"info", "--json"});
    EXPECT_EQ(json.ExitCode, 0) << json.Err;
    // Parses all of stdout; text that is not JSON gives an empty object, so the size check below
    // fails instead of the test crashing.
    const QJsonObject identity = QJsonDocument::fromJson(QByteArray::fromStdString(json.Out)).object();
    EXPECT_EQ(identity.size(), 6);
    EXPECT_EQ(identity["name"].toString(), "TARQO USB-EE Simulated Device");
    // The expected name_hex is computed here with QByteArray::toHex from the name's bytes rather
    // than written out.
    EXPECT_EQ(identity["name_hex"].toString(), QByteArray("TARQO USB-EE Simulated Device").toHex());
    EXPECT_EQ(identity["serial_number"].toString(), "5A170C9321E47B08");
    EXPECT_EQ(identity["serial_text"].toString(), KnownSerialText);
    EXPECT_EQ(identity["mode"].toString(), "C2");
    EXPECT_EQ(identity["mode_text"].toString(), "C2 (firmware)");
    // Reading the identity must not issue a single write to the simulated device.
    EXPECT_TRUE(Writes().empty());
}

TEST_F(TCliTest, DefaultEraseListsTheWindowsLinesAndLeavesBulkAndUserAreaInFactoryState) {
    const TCliResult result = Run({"erase"});

    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    // The listing is the identity lines, then one block per erased region with bulk before user,
    // then one Done line.
    EXPECT_EQ(
        OutputLines(result.Out),
        Joined({IdentityLines(), EraseLines("Erasing Firmware..."), EraseLines("Erasing User Area..."), {"Done."}}));
    const TImage image = Sim.Eeprom();
    // Default erase leaves the first byte at 0xC0, the value the regions cases pair with C0
    // (plain), while the TSpan {1, 7} covers bytes 1 through 7, which stay as they were.
    EXPECT_EQ(image[0], 0xC0);
    EXPECT_TRUE(SameBytes(image, Initial, {1, 7}));
    EXPECT_TRUE(AllZero(image, BulkSpan));
    // The serial span survives a default erase; only the bulk and user spans are cleared.
    EXPECT_TRUE(SameBytes(image, Initial, SerialSpan));
    EXPECT_TRUE(AllZero(image, UserSpan));
}

TEST_F(TCliTest, DumpPrintsTheDevicesBytesOrWritesThemToAFile) {
    const TCliResult line = Run({"dump"});
    EXPECT_EQ(line.ExitCode, 0) << line.Err;
    // Without --output the whole image goes to stdout as one hex line ended by a newline.
    EXPECT_EQ(line.Out, BytesToHex(Initial.data(), Initial.size()) + "\n");

    // ASSERT so that a failed dump stops the test before it reads a file that may not exist.
    ASSERT_EQ(Run({"dump", "--output", Path("dump.bin")}).ExitCode, 0);
    EXPECT_EQ(ReadImageFile(Path("dump.bin")), Initial);
    ASSERT_EQ(Run({"dump", "--output", Path("dump.hex"), "--format", "hex"}).ExitCode, 0);
    // The hex file must match the printed text byte for byte, trailing newline included.
    EXPECT_EQ(ReadFile(Path("dump.hex")), line.Out);
    EXPECT_TRUE(Writes().empty());
}

TEST_F(TCliTest, VersionHelpAndUsageErrors) {
    const TCliResult version = Run({"--version"});
    EXPECT_EQ(version.ExitCode, 0);
    EXPECT_EQ(version.Out, std::string("vorlix-cli ") + PROJECT_VERSION +
                               "\nCopyright (c) 2026 Vorlix maintainers. MIT License; THIRD-PARTY-NOTICES.txt names "
                               "the libraries it contains.\n");
    // --version wins over a following command: the same text comes out and the command does not
    // run.
    EXPECT_EQ(Run({"--version", "info"}).Out, version.Out);
    const TCliResult help = Run({"erase", "--help"});
    EXPECT_EQ(help.ExitCode, 0);
    // The help text only has to mention each option; its wording and order are not checked.
    for (const char *option : {"--regions", "--force", "--backup", "--overwrite", "--report", "--wait", "--repeat"})
        EXPECT_NE(help.Out.find(option), std::string::npos) << option;
    // Each list is a usage error: no command, an unknown command, an option info does not take, an
    // unknown format, a wait that is not a number, and restore with no image path.
    for (const std::vector<std::string> &arguments :
         std::vector<std::vector<std::string>>{{},
                                               {"wipe"},
                                               {"info", "--output", "x"},
                                               {"dump", "--format", "oct"},
                                               {"info", "--wait", "soon"},
                                               {"restore", "--regions", "bulk"}}) {
        const TCliResult usage = Run(arguments);
        EXPECT_EQ(usage.ExitCode, 2) << usage.Err;
        // Every usage error goes to stderr with the program name as prefix and exits 2.
        EXPECT_NE(usage.Err.find("vorlix-cli: "), std::string::npos);
    }
    // Version, help and all the usage errors run without reaching the device library, so its call
    // log stays empty.
    EXPECT_TRUE(Sim.CallLog().empty());
}

TEST_F(TCliTest, ProgressBarGoesToATerminalOnly) {
    const TCliResult piped = Run({"erase"});
    ASSERT_EQ(piped.ExitCode, 0);
    // With stdout and stderr piped nothing at all goes to stderr, so the progress bar is drawn
    // only on a terminal.
    EXPECT_EQ(piped.Err, "");

    // script(1) gives the program a terminal for stdout and stderr alike.
    QProcess script;
    // -q hides script's own messages, -e passes on the child's exit code, -c runs the command, and
    // /dev/null takes the typescript file.
    script.start("script", {"-qec", QString(VORLIX_CLI) + " erase", "/dev/null"});
    // Waits at most 60 seconds, so a hanging run fails this assertion instead of blocking the
    // suite.
    ASSERT_TRUE(script.waitForFinished(60000));
    EXPECT_EQ(script.exitCode(), 0);
    const std::string terminal = script.readAllStandardOutput().toStdString();
    // Texts sampled from the bar: the first and last firmware pass, the last user pass, and byte
    // counts at the start, partway and near the end.
    for (const char *bar : {"Firmware pass 1/4", "Firmware pass 4/4", "User Area pass 4/4", "] 0 of 32672 bytes",
                            "] 7656 of 32672 bytes", "] 32160 of 32672 bytes", "Done."}) {
        EXPECT_NE(terminal.find(bar), std::string::npos) << bar << " in " << terminal;
    }
}

// One --regions run: the extra arguments, the headings expected in order, the spans expected
// zeroed, the first byte afterwards and the report's mode text.
struct TRegionsCase {
    const char *Name;
    std::vector<std::string> Arguments;
    std::vector<std::string> Headings;
    std::vector<TSpan> Erased;
    uint8_t ModeByte;
    std::string ModeTextAfter;
};

// gtest prints a failing parameter with this, so a failure shows the case name instead of raw
// bytes.
void PrintTo(const TRegionsCase &testCase, std::ostream *out) { *out << testCase.Name; }

class TRegionsTest : public TCliTest, public ::testing::WithParamInterface<TRegionsCase> {};

TEST_P(TRegionsTest, ErasesExactlyTheListedRegions) {
    const TRegionsCase &c = GetParam();
    std::vector<std::string> arguments{"erase", "--report", Path("report.json")};
    // The case's arguments follow --report, so every case also writes a report to check.
    arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
    const TCliResult result = Run(arguments);

    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    std::vector<std::string> expected = IdentityLines();
    for (const std::string &heading : c.Headings)
        expected = Joined({expected, EraseLines(heading)});
    expected.push_back("Done.");
    EXPECT_EQ(OutputLines(result.Out), expected);

    const TImage image = Sim.Eeprom();
    EXPECT_EQ(image[0], c.ModeByte);
    // A span is judged by its first byte alone: if that byte falls inside any listed span, the
    // whole span must be zero, otherwise unchanged from Initial.
    for (TSpan span : {TSpan{1, 7}, BulkSpan, SerialSpan, UserSpan}) {
        SCOPED_TRACE("bytes from " + std::to_string(span.First));
        const bool erased = std::any_of(c.Erased.begin(), c.Erased.end(), [&](TSpan e) {
            return e.First <= span.First && span.First < e.First + e.Length;
        });
        EXPECT_TRUE(erased ? AllZero(image, span) : SameBytes(image, Initial, span));
    }
    const QJsonObject report = ReadJson(Path("report.json"));
    EXPECT_EQ(report["result"].toString(), "erased");
    EXPECT_EQ(report["mode_text_after"].toString().toStdString(), c.ModeTextAfter);
    // The report holds one entry per region erased, so its count equals the number of headings.
    EXPECT_EQ(static_cast<std::size_t>(report["regions"].toArray().size()), c.Headings.size());
}

// The last lambda names each case by its Name; the first byte follows what was erased: serial
// alone keeps 0xC2, bulk alone gives 0xC0, and both cases with pnp give 0x00.
INSTANTIATE_TEST_SUITE_P(
    Lists, TRegionsTest,
    ::testing::Values(
        TRegionsCase{
            "SerialOnly", {"--regions", "serial"}, {"Erasing SN & Hashes..."}, {SerialSpan}, 0xC2, "C2 (firmware)"},
        TRegionsCase{"BulkAlone", {"--regions", "bulk"}, {"Erasing Firmware..."}, {BulkSpan}, 0xC0, "C0 (plain)"},
        // Listed out of order, the regions still go in the map's order.
        TRegionsCase{"UserThenPnpForced",
                     {"--regions", "user,pnp", "--force"},
                     {"Erasing PnP...", "Erasing User Area..."},
                     {PnpSpan, UserSpan},
                     0x00,
                     "00 (erased)"},
        TRegionsCase{"AllFour",
                     {"--regions", "pnp,bulk,serial,user", "--force"},
                     {"Erasing PnP...", "Erasing Firmware...", "Erasing SN & Hashes...", "Erasing User Area..."},
                     {PnpSpan, BulkSpan, SerialSpan, UserSpan},
                     0x00,
                     "00 (erased)"}),
    [](const ::testing::TestParamInfo<TRegionsCase> &testCase) { return std::string(testCase.param.Name); });

} // namespace
