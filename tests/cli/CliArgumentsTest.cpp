// The command line's arguments as the user gave them: an option's value is never another
// option (--note $EMPTY --dry-run), an option that takes one value takes it once, every option a
// command's help names is known before and after the command in both spellings, and
// --report - prints the finished record on stdout.

#include "tests/cli/CliFixture.h"

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::set<std::string> FolderNames(const std::string &folder) {
    std::set<std::string> names;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class TArgumentsTest : public TCliTest {
protected:
    // Nothing reached the device and no file was made beside its image and call log.
    void ExpectNothingWritten(const std::set<std::string> &before) const {
        EXPECT_TRUE(Writes().empty());
        EXPECT_EQ(Sim.Eeprom(), Initial);
        EXPECT_EQ(FolderNames(Path("")), before);
    }
};

// Requests whose option is followed by another option where its value belongs ("@name" is a
// path in the test's folder): refused, naming the option, with nothing written.
struct TOptionAsValueCase {
    const char *Name;
    std::vector<std::string> Arguments;
    const char *Option;
};

void PrintTo(const TOptionAsValueCase &testCase, std::ostream *out) { *out << testCase.Name; }

class TOptionAsValueTest : public TArgumentsTest, public ::testing::WithParamInterface<TOptionAsValueCase> {};

TEST_P(TOptionAsValueTest, IsRefusedNamingTheOptionAndNothingIsWritten) {
    const TOptionAsValueCase &c = GetParam();
    const std::set<std::string> before = FolderNames(Path(""));
    std::vector<std::string> arguments;
    for (const std::string &argument : c.Arguments)
        arguments.push_back(argument[0] == '@' ? Path(argument.substr(1)) : argument);

    const TCliResult result = Run(arguments);

    EXPECT_EQ(result.ExitCode, 2) << result.Err;
    EXPECT_EQ(result.Err.rfind(std::string("vorlix-cli: ") + c.Option + " is followed by ", 0), 0u) << result.Err;
    EXPECT_EQ(result.Out, "");
    ExpectNothingWritten(before);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, TOptionAsValueTest,
    ::testing::Values(
        TOptionAsValueCase{"NoteBeforeDryRun", {"erase", "--regions", "user", "--note", "--dry-run"}, "--note"},
        TOptionAsValueCase{"OperatorBeforeDryRun", {"erase", "--operator", "--dry-run"}, "--operator"},
        TOptionAsValueCase{"BackupBeforeDryRun", {"erase", "--backup", "--dry-run"}, "--backup"},
        TOptionAsValueCase{
            "ReportBeforeOverwrite", {"erase", "--backup", "@b.bin", "--report", "--overwrite"}, "--report"},
        TOptionAsValueCase{"NoteBeforeTheCommand", {"--note", "--dry-run", "erase"}, "--note"},
        TOptionAsValueCase{"RegionsBeforeForce", {"erase", "--regions", "--force"}, "--regions"},
        TOptionAsValueCase{"RestoreReportBeforeDryRun",
                           {"restore", "@eeprom.bin", "--regions", "user", "--report", "--dry-run"},
                           "--report"},
        TOptionAsValueCase{"NegativeWait", {"info", "--wait", "-1"}, "--wait"}),
    [](const ::testing::TestParamInfo<TOptionAsValueCase> &testCase) { return std::string(testCase.param.Name); });

TEST_F(TArgumentsTest, AValueThatStartsWithADashIsGivenJoinedToItsOption) {
    const TCliResult result =
        Run({"erase", "--regions", "user", "--note=--dry-run", "--operator=-J-", "--report=" + Path("report.json")});

    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_TRUE(AllZero(Sim.Eeprom(), UserSpan));
    const QJsonObject report = ReadJson(Path("report.json"));
    EXPECT_EQ(report["note"].toString(), "--dry-run");
    EXPECT_EQ(report["operator"].toString(), "-J-");
}

TEST_F(TArgumentsTest, AnOptionGivenTwiceIsRefusedNamingIt) {
    const std::set<std::string> before = FolderNames(Path(""));
    struct {
        std::vector<std::string> Arguments;
        const char *Option;
    } const cases[] = {
        {{"erase", "--regions", "user", "--regions", "bulk"}, "--regions"},
        {{"--regions", "user", "erase", "--regions=bulk"}, "--regions"},
        {{"erase", "--report", Path("a.json"), "--report", Path("b.json")}, "--report"},
        {{"erase", "--note", "a", "--note=b"}, "--note"},
        {{"dump", "--output", Path("a.bin"), "--output", Path("b.bin")}, "--output"},
        {{"info", "--wait", "1", "--wait", "2"}, "--wait"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Arguments[1] + " " + c.Arguments.back());
        const TCliResult result = Run(c.Arguments);
        EXPECT_EQ(result.ExitCode, 2) << result.Err;
        EXPECT_EQ(result.Err.rfind(std::string("vorlix-cli: ") + c.Option + " is given more than once", 0), 0u)
            << result.Err;
    }
    EXPECT_TRUE(Sim.CallLog().empty());
    ExpectNothingWritten(before);
}

// The options a command's help lists, each with whether it takes a value.
std::vector<std::pair<std::string, bool>> HelpOptions(const std::string &help) {
    std::vector<std::pair<std::string, bool>> options;
    const std::regex line("^  (--[a-z-]+)( [A-Z]+)? .*");
    std::istringstream stream(help);
    for (std::string text; std::getline(stream, text);) {
        std::smatch match;
        if (std::regex_match(text, match, line) && match[1] != "--help-all")
            options.emplace_back(match[1], match[2].matched);
    }
    return options;
}

// Each option is declared once, and that is all the command line knows of it: every option a
// command's help names is taken before and after the command, its value apart or joined, and
// a value-taking one refuses a value that starts with '-'. --help after it shows that the
// command was found and the options parsed, without touching the device.
TEST_F(TArgumentsTest, EveryOptionInACommandsHelpIsKnownInEverySpelling) {
    for (const char *command : {"info", "erase", "dump", "restore", "verify"}) {
        SCOPED_TRACE(command);
        const TCliResult help = Run({command, "--help"});
        ASSERT_EQ(help.ExitCode, 0);
        const std::vector<std::pair<std::string, bool>> options = HelpOptions(help.Out);
        EXPECT_GE(options.size(), 1u) << help.Out;
        for (const auto &[option, takesValue] : options) {
            SCOPED_TRACE(option);
            std::vector<std::vector<std::string>> spellings;
            if (takesValue)
                spellings = {{command, option, "1", "--help"},
                             {command, option + "=1", "--help"},
                             {option, "1", command, "--help"},
                             {option + "=1", command, "--help"},
                             {option, "-", command, "--help"}};
            else
                spellings = {{command, option, "--help"}, {option, command, "--help"}};
            for (const std::vector<std::string> &arguments : spellings) {
                const TCliResult result = Run(arguments);
                EXPECT_EQ(result.ExitCode, 0) << arguments[0] << " " << arguments[1] << ": " << result.Err;
                EXPECT_EQ(result.Out, help.Out);
            }
            if (takesValue) {
                for (const std::vector<std::string> &arguments :
                     std::vector<std::vector<std::string>>{{command, option, "-x"}, {option, "--help", command}}) {
                    const TCliResult refused = Run(arguments);
                    EXPECT_EQ(refused.ExitCode, 2) << arguments[1] << " " << refused.Out;
                    EXPECT_EQ(refused.Err.rfind("vorlix-cli: " + option + " is followed by ", 0), 0u) << refused.Err;
                }
            }
        }
    }
    EXPECT_TRUE(Sim.CallLog().empty());
}

TEST_F(TArgumentsTest, ReportDashPrintsTheFinishedRecordOnStdoutAfterTheLines) {
    const TCliResult result = Run({"erase", "--regions", "user", "--report", "-"});

    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    const std::size_t json = result.Out.find("\n{");
    ASSERT_NE(json, std::string::npos) << result.Out;
    EXPECT_EQ(OutputLines(result.Out.substr(0, json + 1)),
              Joined({IdentityLines(), EraseLines("Erasing User Area..."), {"Done."}}));
    const QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(result.Out.substr(json + 1))).object();
    EXPECT_EQ(report["result"].toString(), "erased");
    EXPECT_EQ(report["exit_status"].toInt(), 0);
    EXPECT_EQ(ReportRegion(report, "user")["passes_written"].toInt(), 4);
    EXPECT_TRUE(AllZero(Sim.Eeprom(), UserSpan));
    // Neither a file named "-" here nor in the working directory.
    EXPECT_FALSE(fs::exists(Path("-")));
    EXPECT_FALSE(fs::exists("-"));
}

TEST_F(TArgumentsTest, ABackupIsNeverTakenForStdout) {
    const std::set<std::string> before = FolderNames(Path(""));
    const TCliResult result = Run({"erase", "--backup", "-"});
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_NE(result.Err.find("--backup -: is read back from disk"), std::string::npos) << result.Err;
    EXPECT_TRUE(Sim.CallLog().empty());
    ExpectNothingWritten(before);
    EXPECT_FALSE(fs::exists("-"));
}

} // namespace
