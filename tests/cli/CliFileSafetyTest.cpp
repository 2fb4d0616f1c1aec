// The files vorlix-cli leaves are whole or absent: a full file system, a file-size limit, a
// destination that cannot be written or is not a regular file, a name that exists, a restore
// file that is not an image. Each is refused or fails before the device is written, with
// nothing under the final name and no temporary file left.

#include "tests/cli/CliFixture.h"

#include "tests/cli/ChildCli.h"

#include <QCryptographicHash>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The names in a folder, sorted.
std::vector<std::string> FolderNames(const std::string &folder) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorted because directory_iterator yields entries in no set order, so tests can compare the
    // result with a literal vector.
    std::sort(names.begin(), names.end());
    return names;
}

class TFileSafetyTest : public TCliTest {
protected:
    // Nothing reached the device: not even a detection (the request was refused first).
    void ExpectDeviceUntouched() const {
        // Only "GenericVendorWrite " calls count, so reads made while detecting would pass here;
        // comparing the image with Initial catches any change the log would not show.
        EXPECT_TRUE(Writes().empty());
        EXPECT_EQ(Sim.Eeprom(), Initial);
    }
    void ExpectNotDetected() const {
        // Stricter than ExpectDeviceUntouched: an empty call log means the simulator was not even
        // opened, so the refusal came before detection.
        EXPECT_TRUE(Sim.CallLog().empty()) << Sim.CallLog().front();
        EXPECT_EQ(Sim.Eeprom(), Initial);
    }
};

// A tmpfs of one page (or of size) at Path(name) in a mount namespace of the test process's
// own, which the program started next inherits. False (the case is skipped) where that is not
// allowed.
bool MountSmallTmpfs(const std::string &folder, std::string &why, const std::string &size = "4k") {
    // The mount point must exist before mount; create_directory returns false, without throwing,
    // when it is already there.
    fs::create_directory(folder);
    // unshare gives the test process a mount table of its own, and the recursive MS_PRIVATE
    // remount of / keeps the tmpfs from spreading back to the parent namespace. The order matters:
    // the tmpfs is mounted only once the namespace is private.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("vorlix-full", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
        // errno is whichever of the three calls failed; the caller hands this text to GTEST_SKIP.
        why = std::string("no private mount namespace with a tmpfs here: ") + std::strerror(errno);
        return false;
    }
    return true;
}

TEST_F(TFileSafetyTest, FullFileSystemFailsTheBackupAndTheDumpWithNothingLeftAndTheDeviceUntouched) {
    const std::string full = Path("full");
    std::string why;
    if (!MountSmallTmpfs(full, why))
        GTEST_SKIP() << why;
    // The backup goes onto the full tmpfs while the report lies outside it, so the report can
    // still record the failure.
    const TCliResult backup = Run({"erase", "--backup", full + "/unit.bin", "--report", Path("report.json")});
    const TCliResult dump = Run({"dump", "--output", full + "/dump.bin"});
    // Read before the unmount: once it is detached, the folder shows the empty directory under it
    // instead.
    const std::vector<std::string> left = FolderNames(full);
    umount2(full.c_str(), MNT_DETACH);

    // Exit status 1 is a run that failed; the refusals further down, made before the device is
    // looked for, expect 2.
    EXPECT_EQ(backup.ExitCode, 1) << backup.Err;
    EXPECT_NE(backup.Err.find(full + "/unit.bin: No space left on device; nothing was erased"), std::string::npos)
        << backup.Err;
    EXPECT_EQ(dump.ExitCode, 1) << dump.Err;
    EXPECT_NE(dump.Err.find(full + "/dump.bin: No space left on device"), std::string::npos) << dump.Err;
    EXPECT_TRUE(left.empty()) << left.front();
    ExpectDeviceUntouched();
    // The report of the failed run says so.
    const QJsonObject report = ReadJson(Path("report.json"));
    EXPECT_EQ(report["result"].toString(), "failed");
    EXPECT_EQ(report["exit_status"].toInt(), 1);
    EXPECT_NE(report["failure"].toString().toStdString().find("No space left on device"), std::string::npos);
}

TEST_F(TFileSafetyTest, AReportThatCannotBeWrittenAtAllStopsTheEraseBeforeTheDevice) {
    const std::string full = Path("full");
    std::string why;
    if (!MountSmallTmpfs(full, why))
        GTEST_SKIP() << why;
    // The one page is taken: not even the report's first record fits.
    WriteFile(full + "/filler", std::string(4096, 'x'));
    // The trailing slash names a folder, into which the program picks its own report file name.
    const TCliResult result = Run({"erase", "--report", full + "/"});
    const std::vector<std::string> left = FolderNames(full);
    umount2(full.c_str(), MNT_DETACH);

    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    EXPECT_NE(result.Err.find("the report could not be written: " + full + "/"), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("No space left on device; nothing was done to the device"), std::string::npos)
        << result.Err;
    // The filler is the only entry, so the report left behind neither a partial file nor a
    // temporary.
    EXPECT_EQ(left, std::vector<std::string>{"filler"});
    ExpectDeviceUntouched();
}

TEST_F(TFileSafetyTest, AnEraseWhoseFinishedReportNoLongerFitsLeavesItsStartedRecord) {
    const std::string full = Path("full");
    std::string why;
    if (!MountSmallTmpfs(full, why))
        GTEST_SKIP() << why;
    // The started record takes the one page; the finished one finds no room beside it.
    const TCliResult result = Run({"erase", "--report", full + "/r.json"});
    // Read while the tmpfs is still mounted; the file is gone from view after umount2.
    const QJsonObject report = ReadJson(full + "/r.json");
    const std::vector<std::string> left = FolderNames(full);
    umount2(full.c_str(), MNT_DETACH);

    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    EXPECT_NE(result.Err.find("the report could not be finished (it says \"started\"): " + full +
                              "/r.json: No space left on device"),
              std::string::npos)
        << result.Err;
    EXPECT_EQ(left, std::vector<std::string>{"r.json"});
    // The started record stays whole: no exit_status, and the serial read before the erase is in
    // it.
    EXPECT_EQ(report["result"].toString(), "started");
    EXPECT_EQ(report["serial_text_before"].toString(), KnownSerialText);
    EXPECT_FALSE(report.contains("exit_status"));
    // The erase itself went on: the record says it was started on this device.
    EXPECT_TRUE(AllZero(Sim.Eeprom(), BulkSpan));
}

TEST_F(TFileSafetyTest, ABatchWhoseDiskFillsUpKeepsTheListOfEveryUnitBefore) {
    const std::string full = Path("full");
    std::string why;
    // 28k rather than one page, so some units finish before the reports, the journal and the list
    // run out of room.
    if (!MountSmallTmpfs(full, why, "28k"))
        GTEST_SKIP() << why;
    // Units one after another, until the reports, their journal and the list fill the disk.
    std::string sequence;
    // Nine serials of sixteen equal digits each, joined by commas:
    // "1111111111111111,2222222222222222", and so on up to nine.
    for (int unit = 1; unit <= 9; ++unit)
        sequence += (sequence.empty() ? "" : ",") + std::string(16, static_cast<char>('0' + unit));
    Sim.Set("SEQUENCE", sequence);
    // --repeat with a folder as --report keeps erasing the next simulated unit, waiting 1 second
    // between units, until the disk fills.
    const TCliResult result = Run({"erase", "--repeat", "--wait", "1", "--report", full});
    std::vector<std::string> lists;
    for (const std::string &name : FolderNames(full)) {
        // The batch list is the one file whose name starts with "batch_"; rfind with position 0
        // tests only the prefix.
        if (name.rfind("batch_", 0) == 0)
            lists.push_back(name);
    }
    // Exactly one list: a second one, or none, would mean the batch file was not kept under one
    // name.
    ASSERT_EQ(lists.size(), 1u) << result.Err;
    const std::string listText = ReadFile(full + "/" + lists[0]);
    std::vector<std::pair<std::string, std::string>> reports; // path and its bytes, read before the unmount
    const QJsonArray units = QJsonDocument::fromJson(QByteArray::fromStdString(listText))["units"].toArray();
    for (const QJsonValue &unit : units) {
        const std::string report = unit["report"].toString().toStdString();
        // A unit with an empty report path gets empty bytes instead of a read of a path that names
        // no file.
        reports.emplace_back(report, report.empty() ? std::string() : ReadFile(report));
    }
    // Every file the checks below need was read into memory above, because the tmpfs cannot be
    // reached after this.
    umount2(full.c_str(), MNT_DETACH);

    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    EXPECT_NE(result.Err.find("No space left on device"), std::string::npos) << result.Err;
    // The list is whole, and each unit in it is as its report says.
    ASSERT_FALSE(QJsonDocument::fromJson(QByteArray::fromStdString(listText)).isNull()) << listText;
    ASSERT_GE(units.size(), 1);
    // Fewer than nine units shows that the disk filled up before the sequence ran out.
    EXPECT_LT(units.size(), 9);
    for (int i = 0; i < units.size(); ++i) {
        SCOPED_TRACE(i);
        const QJsonObject unit = units[i].toObject();
        // Units keep the order of the sequence: for i = 0 the serial text starts "1111", for i = 2
        // it starts "3333".
        EXPECT_EQ(unit["serial_text"].toString().toStdString().substr(0, 4),
                  std::string(4, static_cast<char>('1' + i)));
        // Only erased units are checked against their report: the digest in the list must match
        // the report's bytes as they were read back.
        if (unit["result"] == "erased") {
            EXPECT_EQ(unit["report_sha256"].toString(),
                      QCryptographicHash::hash(QByteArray::fromStdString(reports[i].second), QCryptographicHash::Sha256)
                          .toHex());
            EXPECT_NE(reports[i].second.find("\"result\": \"erased\""), std::string::npos);
        }
    }
}

TEST_F(TFileSafetyTest, FileSizeLimitFailsTheBackupBeforeTheFirstWrite) {
    TChildSetup setup;
    // BeforeExec runs in the child after the fork, so the limit binds vorlix-cli and not the test
    // process.
    setup.BeforeExec = [] {
        // Half the image: the backup's write stops at 4096 of 8192 bytes.
        const rlimit limit{4096, 4096};
        // A soft and a hard limit of 4096 bytes let half of the 8192-byte image be written before
        // the write fails.
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    const TCliResult result = RunCliChild({"erase", "--backup", Path("unit.bin")}, {}, setup);

    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    EXPECT_NE(result.Err.find(Path("unit.bin") + ": File too large; nothing was erased"), std::string::npos)
        << result.Err;
    // Neither the final name nor a temporary may be left: the folder holds only the simulator's
    // two files.
    EXPECT_FALSE(FileExists(Path("unit.bin")));
    EXPECT_EQ(FolderNames(Path("")), (std::vector<std::string>{"calls.log", "eeprom.bin"}));
    ExpectDeviceUntouched();
}

// Requests refused with exit status 2 before the device is even looked for.
struct TDestinationCase {
    const char *Name;
    // Arguments are given as templates that At turns into paths in the test's folder.
    std::vector<std::string> Arguments; // "@name" stands for a path in the test's folder
    std::string Message;                // "@name" as in the arguments
};

void PrintTo(const TDestinationCase &testCase, std::ostream *out) { *out << testCase.Name; }

class TDestinationTest : public TFileSafetyTest, public ::testing::WithParamInterface<TDestinationCase> {
protected:
    // Replaces each "@name" with Path(name), where a name runs until a space or a colon. For
    // example "--report @missing/report.json: its folder @missing/: ..." becomes two paths in the
    // folder, with the ": " after each kept.
    std::string At(const std::string &text) const {
        std::string result;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '@') {
                result += text[i];
                continue;
            }
            std::size_t end = text.find_first_of(" :", i);
            if (end == std::string::npos)
                end = text.size();
            result += Path(text.substr(i + 1, end - i - 1));
            // i is set to one before the delimiter so that the loop's ++i lands on it and the
            // delimiter itself is copied.
            i = end - 1;
        }
        return result;
    }
};

TEST_P(TDestinationTest, IsRefusedBeforeDetectionAndLeavesEveryFileAsItWas) {
    const TDestinationCase &c = GetParam();
    // The files and links set up below cover each kind of destination the cases name: existing
    // files, a link with a target, a dangling link, a fifo and an empty folder.
    WriteFile(Path("earlier.json"), "an earlier report");
    WriteFile(Path("earlier.bin"), "an earlier backup");
    // image.bin holds the correct 8192 bytes, so a restore from it is refused for its report and
    // not for its image.
    WriteFile(Path("image.bin"), std::string(Initial.begin(), Initial.end()));
    WriteFile(Path("target.bin"), "the link's target");
    fs::create_symlink(Path("target.bin"), Path("link.bin"));
    fs::create_symlink(Path("absent.json"), Path("dangling.json"));
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    fs::create_directory(Path("reports"));
    std::vector<std::string> arguments;
    for (const std::string &argument : c.Arguments)
        arguments.push_back(At(argument));

    // Run without a TChildSetup: the program runs as the test user, with no limits.
    const TCliResult result = Run(arguments);

    EXPECT_EQ(result.ExitCode, 2) << result.Err;
    EXPECT_NE(result.Err.find(At(c.Message)), std::string::npos) << result.Err;
    // Each refusal must also say that nothing was written, on top of its own message.
    EXPECT_NE(result.Err.find("Nothing was written."), std::string::npos) << result.Err;
    EXPECT_EQ(result.Out, "");
    ExpectNotDetected();
    EXPECT_EQ(ReadFile(Path("earlier.json")), "an earlier report");
    EXPECT_EQ(ReadFile(Path("earlier.bin")), "an earlier backup");
    EXPECT_EQ(ReadFile(Path("target.bin")), "the link's target");
    EXPECT_TRUE(fs::is_symlink(Path("link.bin")));
    EXPECT_FALSE(fs::exists(Path("absent.json")));
    EXPECT_TRUE(fs::is_fifo(Path("fifo")));
    // The folders made for "@backups/" or "@new-reports/" must be gone again, and nothing may have
    // landed in reports.
    EXPECT_TRUE(fs::is_empty(Path("reports")));
    // The expected list has no calls.log, which runs that reach the device leave behind, and no
    // temporary from any case.
    EXPECT_EQ(FolderNames(Path("")),
              (std::vector<std::string>{"dangling.json", "earlier.bin", "earlier.json", "eeprom.bin", "fifo",
                                        "image.bin", "link.bin", "reports", "target.bin"}));
}

// The name lambda uses TDestinationCase::Name as the suffix of each test, which a test name
// requires to be letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Requests, TDestinationTest,
    ::testing::Values(
        TDestinationCase{"ReportInAMissingFolder",
                         {"erase", "--report", "@missing/report.json"},
                         "--report @missing/report.json: its folder @missing/: No such file or directory"},
        TDestinationCase{"ReportFolderWhoseParentDoesNotExist",
                         {"erase", "--report", "@missing/reports/"},
                         "--report @missing/reports/: No such file or directory"},
        // A folder made for one destination is gone again when another one is refused.
        TDestinationCase{"BackupFolderMadeThenTheReportRefused",
                         {"erase", "--backup", "@backups/", "--report", "@earlier.json"},
                         "--report @earlier.json: exists already; it is never replaced"},
        TDestinationCase{"ReportFolderMadeThenTheBatchDryRunRefused",
                         {"erase", "--repeat", "--dry-run", "--backup", "@backups/", "--report", "@new-reports/"},
                         "--dry-run looks at one device; it does not go with --repeat"},
        TDestinationCase{"BackupUnderAFileTakenForAFolder",
                         {"erase", "--backup", "@earlier.bin/unit.bin"},
                         "--backup @earlier.bin/unit.bin: its folder @earlier.bin/: Not a directory"},
        TDestinationCase{"TrailingSlashMeansAFolder",
                         {"erase", "--backup", "@earlier.bin/"},
                         "--backup @earlier.bin/: Not a directory"},
        TDestinationCase{"ExistingReportIsNeverReplaced",
                         {"erase", "--report", "@earlier.json"},
                         "--report @earlier.json: exists already; it is never replaced"},
        TDestinationCase{"ExistingBackupWithoutOverwrite",
                         {"erase", "--backup", "@earlier.bin"},
                         "--backup @earlier.bin: exists already (--overwrite replaces it)"},
        TDestinationCase{"BackupAndReportOnOneFile",
                         {"erase", "--backup", "@new.bin", "--report", "@reports/../new.bin"},
                         "--backup and --report name the same file"},
        TDestinationCase{"BackupLinkEvenWithOverwrite",
                         {"erase", "--backup", "@link.bin", "--overwrite"},
                         "--backup @link.bin: is a link; a link is never written through or replaced"},
        TDestinationCase{
            "DanglingLinkAsReport", {"erase", "--report", "@dangling.json"}, "--report @dangling.json: is a link"},
        TDestinationCase{"FifoAsReport", {"erase", "--report", "@fifo"}, "--report @fifo: not a regular file"},
        TDestinationCase{"DeviceNodeAsBackup",
                         {"erase", "--backup", "/dev/null", "--overwrite"},
                         "--backup /dev/null: not a regular file"},
        TDestinationCase{
            "DeviceNodeAsDump", {"dump", "--output", "/dev/null"}, "--output /dev/null: not a regular file"},
        TDestinationCase{"FifoAsDump", {"dump", "--output", "@fifo"}, "--output @fifo: not a regular file"},
        TDestinationCase{"FolderAsDump", {"dump", "--output", "@reports"}, "--output @reports: a folder"},
        TDestinationCase{"BatchReportThatIsAFile",
                         {"erase", "--repeat", "--report", "@new.json"},
                         "--report @new.json: not a folder"},
        TDestinationCase{"RestoreReportThatExists",
                         {"restore", "@image.bin", "--regions", "user", "--report", "@earlier.json"},
                         "--report @earlier.json: exists already"},
        TDestinationCase{"RestoreFromAFifo", {"restore", "@fifo", "--regions", "user"}, "@fifo: not a regular file"},
        TDestinationCase{"RestoreFromAnEndlessDevice",
                         {"restore", "/dev/zero", "--regions", "user"},
                         "/dev/zero: not a regular file"},
        TDestinationCase{
            "RestoreFromAFolder", {"restore", "@reports", "--regions", "user"}, "@reports: is a folder, not a file"},
        TDestinationCase{"RestoreFromAFileOfAnotherSize",
                         {"restore", "@earlier.json", "--regions", "user"},
                         "@earlier.json holds 17 bytes, not 8192"}),
    [](const ::testing::TestParamInfo<TDestinationCase> &testCase) { return std::string(testCase.param.Name); });

TEST_F(TFileSafetyTest, HugeRestoreFileIsRefusedAtOnceWithoutReadingIt) {
    // A sparse file of a terabyte: reading it whole would take the memory and the time.
    const std::string huge = Path("huge.bin");
    {
        // The file is made in the test, not in the child, so the sparse file exists before
        // vorlix-cli runs.
        const int fd = open(huge.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        // off_t{1} << 40 is 1099511627776 bytes; ftruncate makes it sparse, so hardly any disk
        // space is used.
        if (ftruncate(fd, off_t{1} << 40) != 0) {
            close(fd);
            GTEST_SKIP() << "the file system takes no sparse file of a terabyte";
        }
        close(fd);
    }
    TChildSetup setup;
    setup.BeforeExec = [] {
        // Far less memory than the file: a read of it all could not even be tried.
        const rlimit limit{1u << 30, 1u << 30};
        setrlimit(RLIMIT_AS, &limit);
    };
    const TCliResult result = RunCliChild({"restore", huge, "--regions", "user"}, {}, setup);
    fs::remove(huge);

    EXPECT_EQ(result.ExitCode, 2) << result.Err;
    // The message names no size, only "more than 8192", since the program refuses before reading.
    EXPECT_NE(result.Err.find(huge + " holds more than 8192 bytes"), std::string::npos) << result.Err;
    ExpectNotDetected();
}

TEST_F(TFileSafetyTest, FolderWithoutWritePermissionIsRefusedBeforeDetection) {
    // Both ids start at zero and are set by NobodyIds only when it returns true.
    unsigned uid = 0, gid = 0;
    if (!NobodyIds(uid, gid))
        GTEST_SKIP() << "no user nobody to drop to";
    // The test's folder belongs to root and is not writable for others; the program runs as
    // nobody, for whom root's permission checks would not pass.
    fs::create_directory(Path("locked"));
    // locked gets mode 0755: others may enter and list it but not create in it.
    fs::permissions(Path("locked"), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    // add only adds bits to the test's folder, so nobody can reach locked without losing the
    // owner's rights.
    fs::permissions(Path(""), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    TChildSetup setup;
    setup.BeforeExec = [uid, gid] {
        // Group first: once the uid is dropped, setgid would no longer be permitted. Status 127
        // tells the parent the drop failed.
        if (setgid(gid) != 0 || setuid(uid) != 0)
            _exit(127);
    };
    const TCliResult report = RunCliChild({"erase", "--report", Path("locked/")}, {}, setup);
    const TCliResult backup = RunCliChild({"erase", "--backup", Path("locked/unit.bin")}, {}, setup);
    // A 127 from either run may also mean that vorlix-cli could not be started as nobody, so the
    // case is skipped rather than failed.
    if (report.ExitCode == 127 || backup.ExitCode == 127)
        GTEST_SKIP() << "cannot run vorlix-cli as nobody here (a private folder on its path?)";

    EXPECT_EQ(report.ExitCode, 2) << report.Err;
    EXPECT_NE(report.Err.find("--report " + Path("locked/") + ": Permission denied"), std::string::npos) << report.Err;
    EXPECT_EQ(backup.ExitCode, 2) << backup.Err;
    EXPECT_NE(backup.Err.find("its folder " + Path("locked/") + ": Permission denied"), std::string::npos)
        << backup.Err;
    // Nothing was made in locked, not even the backup's temporary.
    EXPECT_TRUE(fs::is_empty(Path("locked")));
    ExpectNotDetected();
}

TEST_F(TFileSafetyTest, BackupIsTheDevicesBytesAndTheReportRecordsItsDigest) {
    const TCliResult result = Run({"erase", "--backup", Path("unit.bin"), "--report", Path("report.json")});
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    const std::string backup = ReadFile(Path("unit.bin"));
    // The backup holds the whole 8192-byte image as read before the erase, not the erased state.
    EXPECT_EQ(TImage(backup.begin(), backup.end()), Initial);
    const QJsonObject report = ReadJson(Path("report.json"));
    // The report's digest is the lowercase hex SHA-256 of the backup's bytes, as toHex() gives
    // them.
    EXPECT_EQ(report["backup_sha256"].toString(),
              QCryptographicHash::hash(QByteArray::fromStdString(backup), QCryptographicHash::Sha256).toHex());
    // Only the two files and the report's journal: no temporary left beside them.
    EXPECT_EQ(FolderNames(Path("")),
              (std::vector<std::string>{"calls.log", "eeprom.bin", "journal.jsonl", "report.json", "unit.bin"}));
}

TEST_F(TFileSafetyTest, AMissingFolderEndingInASlashIsMadeAndGoneAgainWhenNothingLandsInIt) {
    // Both destinations end in a slash, so each folder is made and the program picks a file name
    // in each.
    const TCliResult erase = Run({"erase", "--backup", Path("backups/"), "--report", Path("reports/")});
    ASSERT_EQ(erase.ExitCode, 0) << erase.Err;
    // The report folder also holds the journal the finished report got its line in.
    const std::vector<std::string> reports = FolderNames(Path("reports"));
    // Two entries: the report and the journal the finished report got its line in.
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(std::count(reports.begin(), reports.end(), "journal.jsonl"), 1);
    for (const auto &[folder, extension] : {std::pair{"backups", ".bin"}, std::pair{"reports", ".json"}}) {
        std::vector<std::string> names = FolderNames(Path(folder));
        // The journal is dropped from each list, so each folder must hold exactly one file with
        // its own extension.
        names.erase(std::remove(names.begin(), names.end(), "journal.jsonl"), names.end());
        ASSERT_EQ(names.size(), 1u) << folder;
        EXPECT_EQ(fs::path(names.front()).extension(), extension) << folder;
    }
    // Whatever name the program chose, the backup holds as many bytes as Initial, 8192.
    EXPECT_EQ(ReadFile(Path("backups/") + FolderNames(Path("backups")).front()).size(), Initial.size());

    // A dry run writes nothing, not even the folder; a restore refused for another unit's
    // backup, after the device was read, takes its report folder away again.
    const TCliResult dryRun = Run({"erase", "--dry-run", "--report", Path("dry/")});
    EXPECT_EQ(dryRun.ExitCode, 0) << dryRun.Err;
    TImage otherUnit = Initial;
    // 7664 is SerialSpan.First, the serial's lowest byte: flipping all its bits gives another
    // unit's serial, so the restore is refused after the device is read.
    otherUnit[7664] ^= 0xFF;
    WriteFile(Path("other.bin"), std::string(otherUnit.begin(), otherUnit.end()));
    const TCliResult restore = Run({"restore", Path("other.bin"), "--regions", "user", "--report", Path("restored/")});
    EXPECT_EQ(restore.ExitCode, 2) << restore.Err;
    // Neither dry/ nor restored/ is left, and no temporary lies beside the files.
    EXPECT_EQ(FolderNames(Path("")),
              (std::vector<std::string>{"backups", "calls.log", "eeprom.bin", "other.bin", "reports"}));
}

TEST_F(TFileSafetyTest, ReplacedDumpKeepsItsPermissionsAndAnOverwrittenBackupIsWhole) {
    WriteFile(Path("dump.bin"), "older");
    fs::permissions(Path("dump.bin"), fs::perms::owner_read | fs::perms::owner_write);
    WriteFile(Path("unit.bin"), "an older backup, longer than nothing");
    // dump needs no --overwrite to replace an existing file, unlike a backup.
    ASSERT_EQ(Run({"dump", "--output", Path("dump.bin")}).ExitCode, 0);
    const TCliResult erase = Run({"erase", "--backup", Path("unit.bin"), "--overwrite"});
    ASSERT_EQ(erase.ExitCode, 0) << erase.Err;

    EXPECT_EQ(ReadImageFile(Path("dump.bin")), Initial);
    EXPECT_EQ(fs::status(Path("dump.bin")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadImageFile(Path("unit.bin")), Initial);
}

} // namespace
