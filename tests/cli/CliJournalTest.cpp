// The records an auditor checks: each finished report gets its line in the folder's
// hash-chained journal, check-records finds a report changed, deleted or never journalled and a
// line deleted, changed or torn, tells an unfinished run from tampering; and the batch keeps its
// list of units on disk through a kill.

#include "tests/cli/CliFixture.h"

#include "tests/cli/ChildCli.h"

#include <QCryptographicHash>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Returns the SHA-256 of the bytes as hex text, as QCryptographicHash::toHex gives it: 64
// lowercase digits. The journal's "sha256" and "previous" fields are compared with this text
// exactly, so they must be written the same way.
std::string Sha256(const std::string &bytes) {
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex().toStdString();
}

// The erase and restore reports of a folder (not the journal, not the batch's list), by name.
std::vector<std::string> ReportNames(const std::string &folder) {
    // The batch's list is also a .json file whose name starts with "batch_", and it is left out.
    // The journal is left out by its .jsonl extension.
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".json" && name.rfind("batch_", 0) != 0)
            names.push_back(name);
    }
    // Sorted by name so that the list can be compared with the journal's names once those are
    // sorted too. The journal keeps the order of the runs, not of the names.
    std::sort(names.begin(), names.end());
    return names;
}

// Splits the folder's journal.jsonl into its lines. The torn-journal test expects a last line
// without its newline to come back here too, the same as before it was torn.
std::vector<std::string> JournalLines(const std::string &folder) {
    return OutputLines(ReadFile(folder + "/journal.jsonl"));
}

// Puts the serial into the 8 bytes of the serial region, low byte first. For 0x1111222233334444
// these are 44 44 33 33 22 22 11 11, which the program shows as "1111-2222-3333-4444".
TImage ImageWithSerial(uint64_t serial) {
    TImage image = KnownImage();
    for (std::size_t i = 0; i < 8; ++i)
        image[SerialSpan.First + i] = static_cast<uint8_t>(serial >> (8 * i));
    return image;
}

// Runs vorlix-cli against the simulated device with the helpers of TCliTest: Run, Path, Sim and
// Writes.
class TJournalTest : public TCliTest {
protected:
    // Two erases and a restore, each with its report in the folder.
    void MakeRecords(const std::string &folder) {
        // An ASSERT here only leaves MakeRecords, not the test. Each caller therefore checks again
        // that three reports were made before it goes on.
        fs::create_directory(folder);
        // The backup written to unit.bin is the image the restore below writes back.
        ASSERT_EQ(Run({"erase", "--report", folder, "--backup", Path("unit.bin")}).ExitCode, 0);
        // The same folder, named with a trailing slash, must still count as the folder and not as
        // a file name.
        ASSERT_EQ(Run({"erase", "--report", folder + "/"}).ExitCode, 0);
        ASSERT_EQ(Run({"restore", Path("unit.bin"), "--regions", "bulk,user", "--report", folder}).ExitCode, 0);
    }
};

TEST_F(TJournalTest, EachFinishedReportGetsALineChainedToTheOneBefore) {
    const std::string folder = Path("records");
    MakeRecords(folder);
    const std::vector<std::string> reports = ReportNames(folder);
    ASSERT_EQ(reports.size(), 3u);
    const std::vector<std::string> lines = JournalLines(folder);
    ASSERT_EQ(lines.size(), 3u);
    // The first line's "previous" is 64 zeros, since no line comes before it.
    std::string previous(64, '0');
    std::vector<std::string> journalled;
    for (const std::string &line : lines) {
        SCOPED_TRACE(line);
        const QJsonObject entry = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        const std::string name = entry["record"].toString().toStdString();
        journalled.push_back(name);
        // Compact, keys in their order, the report's bytes' digest, the line before's digest.
        EXPECT_EQ(line, "{\"record\":\"" + name + "\",\"record_id\":\"" + entry["record_id"].toString().toStdString() +
                            "\",\"sha256\":\"" + Sha256(ReadFile(folder + "/" + name)) + "\",\"previous\":\"" +
                            previous + "\"}");
        EXPECT_EQ(entry["record_id"].toString(), ReadJson(folder + "/" + name)["record_id"].toString());
        // The next line must carry the digest of this line's text, without its newline.
        previous = Sha256(line);
    }
    // The journal lists the reports in the order they were made. Sorted, it must name each report
    // exactly once, and no other file.
    std::sort(journalled.begin(), journalled.end());
    EXPECT_EQ(journalled, reports);

    const TCliResult check = Run({"check-records", folder});
    EXPECT_EQ(check.ExitCode, 0) << check.Out << check.Err;
    EXPECT_EQ(check.Out, "3 records, journal of 3 lines: all hold.\n");
}

TEST_F(TJournalTest, AReportToAFileNameIsJournalledInItsFolderAndADryRunIsNot) {
    // A dry run writes its report but must add no journal line.
    ASSERT_EQ(Run({"erase", "--report", Path("unit.json"), "--dry-run"}).ExitCode, 0);
    EXPECT_FALSE(FileExists(Path("journal.jsonl")));
    ASSERT_EQ(Run({"erase", "--report", Path("unit.json")}).ExitCode, 0);
    // Path("") is the test's own folder, the one that holds unit.json. The journal goes there,
    // beside the report.
    const std::vector<std::string> lines = JournalLines(Path(""));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"record\":\"unit.json\""), std::string::npos);
}

// What is done to a folder of three good records, and what check-records then says.
struct TTampering {
    // Shown by SCOPED_TRACE when a case fails.
    const char *Name;
    // Works on a fresh copy of the three good records. No case here uses the second argument.
    std::function<void(const std::string &folder, const std::vector<std::string> &reports)> Do;
    // 1 while any problem is found. 0 when everything holds, and an unfinished run alone is no
    // problem.
    int ExitCode;
    // Each a piece of a line of the output; {report N} stands for the Nth report's name.
    std::vector<std::string> Said;
};

// With lastNewline false, the last line is written without its newline, which makes it torn. For
// {"a","b"} the file holds "a\nb\n", or "a\nb" when torn.
void WriteLines(const std::string &folder, const std::vector<std::string> &lines, bool lastNewline = true) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += lines[i] + (i + 1 < lines.size() || lastNewline ? "\n" : "");
    WriteFile(folder + "/journal.jsonl", text);
}

TEST_F(TJournalTest, CheckRecordsFindsEachChangeDeletionAndTornLine) {
    // Made once. Each case tampers with its own copy, so no case sees another's change.
    const std::string original = Path("original");
    MakeRecords(original);
    const std::vector<std::string> reports = ReportNames(original);
    ASSERT_EQ(reports.size(), 3u);
    // The journal's order of the reports.
    std::vector<std::string> byLine;
    for (const std::string &line : JournalLines(original))
        byLine.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line))["record"].toString().toStdString());
    const std::string first = byLine[0], second = byLine[1], third = byLine[2];

    const std::vector<TTampering> cases = {
        {"a byte of a report changed",
         [&](const std::string &folder, const auto &) {
             // Turns one byte, the e of the first "erased" in the report, into E. The report's
             // digest then no longer matches the one its journal line holds.
             std::string text = ReadFile(folder + "/" + second);
             text[text.find("erased")] = 'E';
             WriteFile(folder + "/" + second, text);
         },
         1,
         {second + ": changed (its SHA-256 is not the one line 2 of the journal holds)",
          "3 records, journal of 3 lines: 1 problem."}},
        {"a report deleted",
         [&](const std::string &folder, const auto &) { fs::remove(folder + "/" + first); },
         1,
         {"line 1: " + first + " is missing", "2 records, journal of 3 lines: 1 problem."}},
        {"a line deleted",
         [&](const std::string &folder, const auto &) {
             std::vector<std::string> lines = JournalLines(folder);
             lines.erase(lines.begin() + 1);
             WriteLines(folder, lines);
         },
         1,
         {"line 2: the chain breaks here: its \"previous\" is not the SHA-256 of line 1",
          second + ": not in the journal", "3 records, journal of 2 lines: 2 problems."}},
        {"the first line deleted",
         [&](const std::string &folder, const auto &) {
             // The new first line carries the digest of the deleted line as its "previous", not
             // the 64 zeros a first line needs.
             std::vector<std::string> lines = JournalLines(folder);
             lines.erase(lines.begin());
             WriteLines(folder, lines);
         },
         1,
         {"line 1: the chain breaks here: its \"previous\" is not 64 zeros", first + ": not in the journal"}},
        {"a line's digest changed to match a changed report",
         [&](const std::string &folder, const auto &) {
             std::string text = ReadFile(folder + "/" + first);
             text[text.find("erased")] = 'E';
             WriteFile(folder + "/" + first, text);
             std::vector<std::string> lines = JournalLines(folder);
             // 10 is the length of "sha256":" with its quotes, so at points at the first digit of
             // the 64 that are replaced.
             const std::size_t at = lines[0].find("\"sha256\":\"") + 10;
             lines[0].replace(at, 64, Sha256(text));
             WriteLines(folder, lines);
         },
         1,
         {"line 2: the chain breaks here", "1 problem."}},
        {"a line that is no journal line",
         [&](const std::string &folder, const auto &) {
             std::vector<std::string> lines = JournalLines(folder);
             lines[2] = "not json";
             WriteLines(folder, lines);
         },
         1,
         {"line 3: not a journal line", third + ": not in the journal"}},
        {"the last line torn",
         [&](const std::string &folder, const auto &) { WriteLines(folder, JournalLines(folder), false); },
         1,
         {"line 3: torn (no newline at its end"}},
        {"a report that was never journalled",
         [&](const std::string &folder, const auto &) { fs::copy_file(folder + "/" + first, folder + "/copy.json"); },
         1,
         {"copy.json: not in the journal", "4 records, journal of 3 lines: 1 problem."}},
        {"a line that names a file outside the folder",
         [&](const std::string &folder, const auto &) {
             std::vector<std::string> lines = JournalLines(folder);
             // Only the first place the name occurs, the value of "record", gets the "../" in
             // front of it.
             const std::size_t at = lines[2].find(third);
             lines[2].replace(at, third.size(), "../" + third);
             WriteLines(folder, lines);
         },
         1,
         {"line 3: names ../" + third + ", which is no file of this folder", third + ": not in the journal"}},
        {"a run that never finished",
         [&](const std::string &folder, const auto &) {
             // 18 is the length of "result": "erased". The copy claims a run that started and
             // never ended. It is reported as unfinished, yet the exit stays 0, although
             // crashed.json has no line in the journal.
             std::string text = ReadFile(folder + "/" + first);
             const std::size_t at = text.find("\"result\": \"erased\"");
             text.replace(at, 18, "\"result\": \"started\"");
             WriteFile(folder + "/crashed.json", text);
         },
         0,
         {"crashed.json: unfinished (its result is \"started\"", "4 records, journal of 3 lines: all hold."}},
        {"the journal deleted",
         [&](const std::string &folder, const auto &) { fs::remove(folder + "/journal.jsonl"); },
         1,
         {first + ": not in the journal", "3 records, no journal: 3 problems."}},
    };
    for (const TTampering &tampering : cases) {
        SCOPED_TRACE(tampering.Name);
        // Each case gets its own folder, case-0, case-1 and so on, numbered by its index in cases.
        const std::string folder = Path(std::string("case-") + std::to_string(&tampering - cases.data()));
        fs::copy(original, folder);
        tampering.Do(folder, reports);
        const TCliResult check = Run({"check-records", folder});
        EXPECT_EQ(check.ExitCode, tampering.ExitCode) << check.Out << check.Err;
        for (const std::string &said : tampering.Said)
            EXPECT_NE(check.Out.find(said), std::string::npos) << said << "\n" << check.Out;
        // A tampered record is no record the program made: it is not left for the schema's check.
        fs::remove_all(folder);
    }
}

TEST_F(TJournalTest, AStationsJournalFolderThatIsNotThereIsRefusedBeforeTheDevice) {
    // A station file whose journal folder does not exist. Both erase and restore must refuse it
    // with status 2, before anything is written to the device and before a report is made.
    WriteFile(Path("station.json"), "{\"journal_folder\": \"" + Path("nowhere") + "\"}");
    for (const std::vector<std::string> &command :
         {std::vector<std::string>{"erase"},
          std::vector<std::string>{"restore", Path("image.bin"), "--regions", "user"}}) {
        SCOPED_TRACE(command[0]);
        // The image is written again on each pass. The restore needs it; the erase ignores it.
        WriteFile(Path("image.bin"), std::string(Initial.begin(), Initial.end()));
        std::vector<std::string> arguments = command;
        for (const char *argument : {"--station", "STATION", "--report", "REPORT"})
            arguments.push_back(argument);
        // Fills the STATION and REPORT slots just appended. {"erase"} becomes erase --station
        // <station.json> --report <erase.json>.
        arguments[arguments.size() - 3] = Path("station.json");
        arguments[arguments.size() - 1] = Path(command[0] + ".json");
        const TCliResult refused = Run(arguments);
        EXPECT_EQ(refused.ExitCode, 2);
        EXPECT_NE(refused.Err.find("the journal's folder " + Path("nowhere") + ": "), std::string::npos) << refused.Err;
        EXPECT_TRUE(Writes().empty());
        EXPECT_FALSE(FileExists(Path(command[0] + ".json")));
    }
}

TEST_F(TJournalTest, AReadOnlyCopyOfTheRecordsIsCheckedToo) {
    // NobodyIds gives the uid and gid of the user nobody. Where there is none, the test is
    // skipped.
    unsigned uid = 0, gid = 0;
    if (!NobodyIds(uid, gid))
        GTEST_SKIP() << "no user nobody to drop to";
    const std::string folder = Path("records");
    MakeRecords(folder);
    // Root's folder and files, only readable for the auditor.
    for (const auto &entry : fs::directory_iterator(folder))
        fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The owner keeps full rights; others may only list the folder and enter it. The test's folder
    // gains read and enter rights for others, so nobody can reach the records.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(Path(""), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    TChildSetup setup;
    // Runs in the child before exec. The group is dropped first, since once the user is nobody,
    // setgid would be refused. The status 127 marks that a drop failed.
    setup.BeforeExec = [uid, gid] {
        if (setgid(gid) != 0 || setuid(uid) != 0)
            _exit(127);
    };
    const TCliResult check = RunCliChild({"check-records", folder}, {}, setup);
    // 127 also comes when the program cannot be run as nobody at all. Either way the test is
    // skipped rather than failed.
    if (check.ExitCode == 127)
        GTEST_SKIP() << "cannot run vorlix-cli as nobody here (a private folder on its path?)";
    EXPECT_EQ(check.ExitCode, 0) << check.Out << check.Err;
    EXPECT_EQ(check.Out, "3 records, journal of 3 lines: all hold.\n");
}

TEST_F(TJournalTest, CheckRecordsOfAFolderThatIsNotThereIsAUsageError) {
    const TCliResult missing = Run({"check-records", Path("nowhere")});
    EXPECT_EQ(missing.ExitCode, 2);
    EXPECT_NE(missing.Err.find(Path("nowhere") + ": no such folder"), std::string::npos) << missing.Err;
    WriteFile(Path("file"), "x");
    // A path that is a file, not a folder, and a missing argument are both usage errors as well.
    EXPECT_EQ(Run({"check-records", Path("file")}).ExitCode, 2);
    EXPECT_EQ(Run({"check-records"}).ExitCode, 2);
    // An empty folder holds nothing to doubt.
    fs::create_directory(Path("empty"));
    const TCliResult empty = Run({"check-records", Path("empty")});
    EXPECT_EQ(empty.ExitCode, 0);
    // An empty folder has no reports and no journal, so nothing can fail, and the exit is 0.
    EXPECT_EQ(empty.Out, "0 records, no journal: all hold.\n");
}

TEST_F(TJournalTest, ATornJournalFailsTheRunNamingItAndTheReportStaysFinished) {
    const std::string folder = Path("records");
    fs::create_directory(folder);
    ASSERT_EQ(Run({"erase", "--report", folder}).ExitCode, 0);
    std::vector<std::string> lines = JournalLines(folder);
    // The journal's only line loses its newline.
    WriteLines(folder, lines, false);
    // The device gets its first image back, so the second erase has something to erase.
    Sim.WriteImage(Initial);

    const TCliResult torn = Run({"erase", "--report", folder});
    EXPECT_EQ(torn.ExitCode, 1);
    EXPECT_NE(torn.Err.find("was not added to its journal: " + folder + "/journal.jsonl: its last line is torn"),
              std::string::npos)
        << torn.Err;
    // The torn journal is left as it was: no line is added behind the torn one.
    EXPECT_EQ(JournalLines(folder), lines);
    const std::vector<std::string> reports = ReportNames(folder);
    ASSERT_EQ(reports.size(), 2u);
    for (const std::string &name : reports)
        EXPECT_EQ(ReadJson(folder + "/" + name)["result"].toString(), "erased") << name;
    // check-records finds the torn line and the second report, which has no line. Either one makes
    // the exit 1.
    const TCliResult check = Run({"check-records", folder});
    EXPECT_EQ(check.ExitCode, 1);
    EXPECT_NE(check.Out.find("line 1: torn"), std::string::npos) << check.Out;
    EXPECT_NE(check.Out.find(": not in the journal"), std::string::npos) << check.Out;
}

// The batch's list: every unit finished so far, after a kill in the middle of the next.
TEST_F(TJournalTest, TheBatchsListSurvivesAKillMidBatch) {
    const std::string folder = Path("reports");
    fs::create_directory(folder);
    std::string sequence;
    // Each unit is given to the simulator as its serial in 16 uppercase hex digits, "=", and its
    // image file, joined by commas.
    for (uint64_t serial : {0x1111222233334444u, 0x2222333344445555u, 0x3333444455556666u, 0x4444555566667777u}) {
        const TImage image = ImageWithSerial(serial);
        const std::string file = Path(std::to_string(serial) + ".bin");
        WriteFile(file, std::string(image.begin(), image.end()));
        // 16 digits plus the terminating zero.
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llX", static_cast<unsigned long long>(serial));
        sequence += (sequence.empty() ? "" : ",") + std::string(hex) + "=" + file;
    }
    Sim.Set("SEQUENCE", sequence);
    // Long enough an erase that the kill lands in the middle of the third unit's.
    Sim.Set("PAGE_WRITE_US", "1500");
    fs::create_directory(Path("backups"));
    // Started as a child process, so the test can poll the report folder while the batch runs, and
    // then kill it.
    TChildCli batch({"erase", "--repeat", "--wait", "5", "--report", folder, "--backup", Path("backups")});

    // The third unit's report says "started": it is being erased.
    const auto started = [&] {
        for (const std::string &name : ReportNames(folder)) {
            if (name.rfind("3333-4444-5555-6666", 0) == 0 &&
                ReadFile(folder + "/" + name).find("\"started\"") != std::string::npos)
                return true;
        }
        return false;
    };
    // Polls every 5 ms for up to 60 seconds. If the third unit's erase never shows, the ASSERT
    // below fails the test instead of killing at a wrong moment.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!started() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(started());
    // SIGKILL cannot be caught, so the program gets no chance to finish its files. What is on disk
    // is what it had already written.
    batch.Signal(SIGKILL);
    batch.Finish();

    std::vector<std::string> lists;
    for (const auto &entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("batch_", 0) == 0)
            lists.push_back(entry.path().string());
    }
    // One batch run leaves exactly one list in the report folder.
    ASSERT_EQ(lists.size(), 1u);
    const QJsonObject list = ReadJson(lists[0]);
    EXPECT_EQ(list["schema"].toString(), "vorlix-batch/1");
    // A record_id in the 8-4-4-4-12 form of a UUID. Position 14 is its version digit, which must
    // be 4.
    EXPECT_EQ(list["record_id"].toString().size(), 36);
    EXPECT_EQ(list["record_id"].toString()[14], '4');
    // No end_time, since the batch was killed before it ended.
    EXPECT_FALSE(list.contains("end_time"));
    const QJsonArray units = list["units"].toArray();
    // Only the two units finished before the kill. The third, still being erased, is not in the
    // list.
    ASSERT_EQ(units.size(), 2);
    const char *const serials[] = {"1111-2222-3333-4444", "2222-3333-4444-5555"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(serials[i]);
        const QJsonObject unit = units[i].toObject();
        EXPECT_EQ(unit["serial_text"].toString(), serials[i]);
        EXPECT_EQ(unit["result"].toString(), "erased");
        const std::string report = unit["report"].toString().toStdString();
        const std::string backup = unit["backup"].toString().toStdString();
        // Each digest is compared with the file as it is now on disk, so a file changed after it
        // was listed fails here.
        EXPECT_EQ(unit["report_sha256"].toString().toStdString(), Sha256(ReadFile(report)));
        EXPECT_EQ(unit["backup_sha256"].toString().toStdString(), Sha256(ReadFile(backup)));
        EXPECT_EQ(ReadJson(report)["serial_text_before"].toString(), serials[i]);
    }
    // The killed unit's record is unfinished, not tampered with; the two before it hold.
    const TCliResult check = Run({"check-records", folder});
    // Still exit 0: the killed unit's report is only unfinished. That makes three reports against
    // two journal lines.
    EXPECT_EQ(check.ExitCode, 0) << check.Out;
    EXPECT_NE(check.Out.find("3333-4444-5555-6666_erase_"), std::string::npos) << check.Out;
    EXPECT_NE(check.Out.find("unfinished"), std::string::npos) << check.Out;
    EXPECT_NE(check.Out.find("3 records, journal of 2 lines: all hold."), std::string::npos) << check.Out;
}

TEST_F(TJournalTest, AFinishedBatchsListHasItsEndAndEveryUnit) {
    const std::string folder = Path("reports");
    fs::create_directory(folder);
    Sim.Set("SEQUENCE", "1111222233334444,AAAABBBBCCCCDDDD");
    ASSERT_EQ(Run({"erase", "--repeat", "--wait", "1", "--report", folder}).ExitCode, 0);
    std::vector<std::string> lists;
    for (const auto &entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("batch_", 0) == 0)
            lists.push_back(entry.path().string());
    }
    ASSERT_EQ(lists.size(), 1u);
    const QJsonObject list = ReadJson(lists[0]);
    // Compared as text.
    EXPECT_LE(list["start_time"].toString(), list["end_time"].toString());
    const QJsonArray units = list["units"].toArray();
    ASSERT_EQ(units.size(), 2);
    EXPECT_EQ(units[1].toObject()["serial_text"].toString(), "AAAA-BBBB-CCCC-DDDD");
    // No --backup was given, so each unit's "backup" is null.
    EXPECT_TRUE(units[1].toObject()["backup"].isNull());
    // The list is not a record of the journal.
    const TCliResult check = Run({"check-records", folder});
    // Two reports, one per unit, each with its line. The batch's list is neither counted nor
    // reported.
    EXPECT_EQ(check.Out, "2 records, journal of 2 lines: all hold.\n") << check.Out;
}

} // namespace
