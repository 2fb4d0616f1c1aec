// The journal in-process, on a real folder: lines chained from 64 zeros, appended whole by
// several processes at once under the lock, a torn last line never chained onto, and a short
// write (a full disk) that leaves no torn line behind.

#include "cli/JournalFile.h"
#include "cli/RecordJournal.h"
#include "cli/Sha256.h"

#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

std::string Contents(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Replaces the file's contents in binary mode, which is how the tests plant a torn line.
void Write(const std::string &path, const std::string &contents) { std::ofstream(path, std::ios::binary) << contents; }

// Every line's "previous" is the digest of the line before it; "" when all hold, else the first
// line that breaks.
std::string ChainProblem(const TJournal &journal) {
    // The chain starts from NoPreviousLine, which the first test shows to be 64 zeros.
    std::string previous = NoPreviousLine;
    for (const TJournalLine &line : journal.Lines) {
        // A torn or invalid line, or a previous that is not the digest of the line before, stops
        // the check at that line.
        if (line.Torn || !line.Valid || line.Previous != previous)
            return "line " + std::to_string(line.Number) + ": " + line.Text;
        // The digest is of the line's text without its newline, as line2's previous of
        // Sha256Hex(line1) shows.
        previous = Sha256Hex(line.Text);
    }
    return {};
}

// With an empty first argument, the journal goes in the record's own folder. A line holds the
// record's file name, the record_id from its JSON ("" when absent), the SHA-256 of its contents
// and the previous line's digest.
TEST(RecordJournalTest, LinesAreChainedFromZerosWithTheRecordsNameIdAndDigest) {
    const std::string folder = MakeTemporaryFolder();
    const std::string first = "{\"record_id\": \"0f6e0d9a-7b52-4c1e-9d1e-2b8a3c4d5e6f\"}\n";
    const std::string second = "{\"result\": \"erased\"}\n";
    ASSERT_EQ(AppendToJournal("", folder + "/a.json", first), "");
    ASSERT_EQ(AppendToJournal("", folder + "/b.json", second), "");

    const std::string text = Contents(JournalPath(folder));
    const std::string line1 = "{\"record\":\"a.json\",\"record_id\":\"0f6e0d9a-7b52-4c1e-9d1e-2b8a3c4d5e6f\","
                              "\"sha256\":\"" +
                              Sha256Hex(first) + "\",\"previous\":\"" + std::string(64, '0') + "\"}";
    const std::string line2 = "{\"record\":\"b.json\",\"record_id\":\"\",\"sha256\":\"" + Sha256Hex(second) +
                              "\",\"previous\":\"" + Sha256Hex(line1) + "\"}";
    EXPECT_EQ(text, line1 + "\n" + line2 + "\n");
    const TJournal journal = ReadJournal(folder);
    ASSERT_EQ(journal.Lines.size(), 2u);
    EXPECT_EQ(ChainProblem(journal), "");
    ASSERT_NE(JournalLineOf(journal, "b.json"), nullptr);
    // Line numbers count from 1; a name with no line gives nullptr.
    EXPECT_EQ(JournalLineOf(journal, "b.json")->Number, 2u);
    EXPECT_EQ(JournalLineOf(journal, "c.json"), nullptr);
}

TEST(RecordJournalTest, AnotherJournalFolderGetsTheLine) {
    const std::string reports = MakeTemporaryFolder();
    const std::string journals = MakeTemporaryFolder();
    // A non-empty first argument puts the line in that folder's journal and none beside the
    // record.
    ASSERT_EQ(AppendToJournal(journals, reports + "/a.json", "{}\n"), "");
    EXPECT_FALSE(std::filesystem::exists(JournalPath(reports)));
    EXPECT_EQ(ReadJournal(journals).Lines.size(), 1u);
}

TEST(RecordJournalTest, ATornLastLineIsNeverChainedOnto) {
    const std::string folder = MakeTemporaryFolder();
    ASSERT_EQ(AppendToJournal("", folder + "/a.json", "{}\n"), "");
    std::string text = Contents(JournalPath(folder));
    text += "{\"record\":\"b.js"; // a crash in the middle of an append
    Write(JournalPath(folder), text);

    // An append after a torn last line is refused with a message naming the journal and "torn",
    // and the file is left byte for byte as it was.
    const std::string problem = AppendToJournal("", folder + "/c.json", "{}\n");
    EXPECT_NE(problem.find(JournalPath(folder)), std::string::npos) << problem;
    EXPECT_NE(problem.find("torn"), std::string::npos) << problem;
    EXPECT_EQ(Contents(JournalPath(folder)), text);
    const TJournal journal = ReadJournal(folder);
    ASSERT_EQ(journal.Lines.size(), 2u);
    EXPECT_TRUE(journal.Lines[1].Torn);
}

TEST(RecordJournalTest, ALinkIsNeverAJournal) {
    const std::string folder = MakeTemporaryFolder();
    Write(folder + "/elsewhere", "");
    std::error_code code;
    std::filesystem::create_symlink(folder + "/elsewhere", JournalPath(folder), code);
    if (code)
        GTEST_SKIP() << "no symbolic links here: " << code.message();
    // An append through a symbolic link at the journal's path is refused, and the link's target
    // stays empty.
    EXPECT_NE(AppendToJournal("", folder + "/a.json", "{}\n"), "");
    EXPECT_EQ(Contents(folder + "/elsewhere"), "");
}

#ifndef _WIN32
// Six children each append 40 lines, 240 in all, and a child exits 1 at its first refused append.
// The full count and an unbroken chain show no line was lost or chained onto the same predecessor
// twice.
TEST(RecordJournalTest, ProgramsAppendingAtOnceEachGetAWholeLineInOneChain) {
    const std::string folder = MakeTemporaryFolder();
    constexpr int Programs = 6;
    constexpr int Appends = 40;
    std::vector<pid_t> children;
    for (int program = 0; program < Programs; ++program) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0; i < Appends; ++i) {
                const std::string name = "p" + std::to_string(program) + "_" + std::to_string(i) + ".json";
                // The name is also the record's contents, so every line's sha256 differs.
                if (!AppendToJournal("", folder + "/" + name, name).empty())
                    _exit(1);
            }
            _exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const TJournal journal = ReadJournal(folder);
    EXPECT_EQ(journal.Lines.size(), std::size_t{Programs * Appends});
    EXPECT_EQ(ChainProblem(journal), "");
}

TEST(RecordJournalTest, AShortWriteOnAFullDiskLeavesNoTornLine) {
    const std::string folder = MakeTemporaryFolder();
    ASSERT_EQ(AppendToJournal("", folder + "/a.json", "{}\n"), "");
    const std::string before = Contents(JournalPath(folder));
    // A file size limit a few bytes past the journal's end: the next line is cut short.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, writing past the limit returns short or fails instead of killing
        // the child.
        signal(SIGXFSZ, SIG_IGN);
        // Twenty bytes past the end is shorter than any line, since one line alone holds two
        // 64-digit digests.
        const rlimit limit{before.size() + 20, before.size() + 20};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(AppendToJournal("", folder + "/b.json", "{}\n").empty() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Exit 3 means the append reported a problem instead of claiming success.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
    EXPECT_EQ(Contents(JournalPath(folder)), before);
    // The parent has no size limit, so this append chains directly onto the line before the failed
    // one.
    ASSERT_EQ(AppendToJournal("", folder + "/c.json", "{}\n"), "");
    EXPECT_EQ(ChainProblem(ReadJournal(folder)), "");
}
#endif

} // namespace
