// The files vorlix-cli leaves are durable and private: each temporary file is synced before it
// gets its final name (a preloaded recorder lists the program's fsync and rename calls), a
// backup that does not read back as written erases nothing (the recorder flips a byte of the
// read-back), backups and dumps are their owner's alone whatever the umask, and the record's
// duration does not follow a wall clock that is set back.

#include "tests/cli/CliFixture.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>

namespace {

class TFileDurabilityTest : public TCliTest {
protected:
    TEnvironment Recorded(TEnvironment more = {}) const {
        more.emplace_back("LD_PRELOAD", FILE_CALL_RECORDER);
        more.emplace_back("VORLIX_TEST_FILE_CALLS", Path("calls.txt"));
        return more;
    }
    std::vector<std::vector<std::string>> RecordedCalls() const {
        std::vector<std::vector<std::string>> calls;
        std::istringstream lines(ReadFile(Path("calls.txt")));
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::vector<std::string> call;
            for (std::string word; words >> word;)
                call.push_back(word);
            calls.push_back(call);
        }
        return calls;
    }
};

bool IsTemporary(const std::string &path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    return name.rfind(".vorlix-", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0;
}

// Every rename of a temporary file comes after a sync of that file; returns the final names.
std::vector<std::string> SyncedRenames(const std::vector<std::vector<std::string>> &calls) {
    std::vector<std::string> finals;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const std::vector<std::string> &call = calls[i];
        if (call.size() != 3 || call[0] != "rename" || !IsTemporary(call[1]))
            continue;
        const bool synced =
            std::any_of(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(i), [&](const auto &c) {
                return c.size() == 2 && (c[0] == "fsync" || c[0] == "fdatasync") && c[1] == call[1];
            });
        EXPECT_TRUE(synced) << call[1] << " renamed to " << call[2] << " without a sync";
        finals.push_back(call[2].substr(call[2].rfind('/') + 1));
    }
    return finals;
}

TEST_F(TFileDurabilityTest, EachTemporaryFileIsSyncedBeforeItsRename) {
    const TCliResult erase = Run({"erase", "--backup", Path("unit.bin"), "--report", Path("r.json")}, Recorded());
    ASSERT_EQ(erase.ExitCode, 0) << erase.Err;
    const TCliResult dump = Run({"dump", "--output", Path("dump.bin")}, Recorded());
    ASSERT_EQ(dump.ExitCode, 0) << dump.Err;
    // The started report, the backup, the finished report, the dump.
    std::vector<std::string> finals = SyncedRenames(RecordedCalls());
    std::sort(finals.begin(), finals.end());
    EXPECT_EQ(finals, (std::vector<std::string>{"dump.bin", "r.json", "r.json", "unit.bin"}));
}

TEST_F(TFileDurabilityTest, ABackupThatDoesNotReadBackAsWrittenErasesNothing) {
    const TCliResult result = Run({"erase", "--backup", Path("unit.bin"), "--report", Path("r.json")},
                                  Recorded({{"VORLIX_TEST_CORRUPT_READBACK", "1"}}));
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    EXPECT_NE(result.Err.find("backup failed: " + Path("unit.bin")), std::string::npos) << result.Err;
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(Sim.Eeprom(), Initial);
    EXPECT_FALSE(FileExists(Path("unit.bin")));
}

mode_t ModeOf(const std::string &path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

TEST_F(TFileDurabilityTest, BackupsAndDumpsAreTheOwnersAloneAndAReplacedFileKeepsItsMode) {
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
        SCOPED_TRACE(mask);
        const mode_t previous = umask(mask);
        const std::string backups = Path("backups-" + std::to_string(mask)) + "/";
        std::filesystem::create_directory(backups);
        const TCliResult erase = Run({"erase", "--regions", "user", "--backup", backups});
        const TCliResult dump = Run({"dump", "--output", Path("dump-" + std::to_string(mask) + ".bin")});
        umask(previous);
        ASSERT_EQ(erase.ExitCode, 0) << erase.Err;
        ASSERT_EQ(dump.ExitCode, 0) << dump.Err;
        EXPECT_EQ(ModeOf(Path("dump-" + std::to_string(mask) + ".bin")), mode_t{0600});
        bool found = false;
        for (const auto &entry : std::filesystem::directory_iterator(backups)) {
            found = true;
            EXPECT_EQ(ModeOf(entry.path().string()), mode_t{0600}) << entry.path();
        }
        EXPECT_TRUE(found);
    }
    // A file the user shared keeps its mode when a dump or a backup replaces it.
    WriteFile(Path("shared.bin"), "old");
    chmod(Path("shared.bin").c_str(), 0644);
    ASSERT_EQ(Run({"dump", "--output", Path("shared.bin")}).ExitCode, 0);
    EXPECT_EQ(ModeOf(Path("shared.bin")), mode_t{0644});
    chmod(Path("shared.bin").c_str(), 0640);
    ASSERT_EQ(Run({"erase", "--regions", "user", "--backup", Path("shared.bin"), "--overwrite"}).ExitCode, 0);
    EXPECT_EQ(ModeOf(Path("shared.bin")), mode_t{0640});
    EXPECT_EQ(ReadFile(Path("shared.bin")).size(), 8192u);
}

// The record's times are the wall clock's, its duration the monotonic clock's: a wall clock set
// back an hour during the erase moves the end time, not the duration.
TEST_F(TCliTest, TheDurationIgnoresAWallClockSetBack) {
    const TCliResult result = Run({"erase", "--regions", "user", "--report", Path("r.json")},
                                  {{"LD_PRELOAD", WALL_CLOCK_JUMP}, {"VORLIX_TEST_CLOCK_BACK", "3600"}});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const QJsonObject report = ReadJson(Path("r.json"));
    // ISO 8601 times of one format compare as texts.
    EXPECT_LT(report["end_time"].toString(), report["start_time"].toString());
    const double duration = report["duration_seconds"].toDouble(-1);
    EXPECT_GE(duration, 0.0);
    EXPECT_LT(duration, 60.0);
}

} // namespace
