// The system log's entries of vorlix-cli: the program runs in a mount namespace of its own
// whose /dev/log leads to a datagram socket this test listens on, as journald's or a syslog
// daemon's would. One entry per finished record, in the batch one per unit, with the record's
// fields; none with --no-syslog; a log that refuses the entry is named on stderr and fails
// nothing.

#include "tests/cli/CliFixture.h"

#include "tests/cli/ChildCli.h"

#include <QCryptographicHash>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// One entry as syslog(3) sends it: "<PRIORITY>TIMESTAMP vorlix-cli[PID]: TEXT".
struct TLogEntry {
    // Priority stays -1 when the datagram lacks the syslog form. Ident and Fields then stay empty,
    // so a later Fields.at on such an entry throws instead of comparing.
    int Priority = -1;
    std::string Ident;
    std::string Text;
    std::map<std::string, std::string> Fields; // name=value and name="value" of the text
};

// Matches the whole datagram against the syslog form first. The field scan runs only over the text
// after "ident[pid]: ", so nothing in the header can be read as a field.
TLogEntry ParseEntry(const std::string &datagram) {
    TLogEntry entry;
    // The timestamp is a three-letter month, a day padded with a space to two characters, then
    // hh:mm:ss. The ident is everything up to the "[" of the pid.
    static const std::regex Form(R"(^<(\d+)>\w{3} [ \d]\d \d\d:\d\d:\d\d ([^\[: ]+)\[\d+\]: (.*)$)");
    std::smatch match;
    if (!std::regex_match(datagram, match, Form)) {
        entry.Text = datagram;
        return entry;
    }
    entry.Priority = std::stoi(match[1]);
    entry.Ident = match[2];
    entry.Text = match[3];
    // A field is a lower-case name, "=", then either a double-quoted value inside which a
    // backslash escapes any character, or a run of non-spaces. Group 2 is the quoted content
    // (escapes kept as written) and group 3 the bare one. For example, report="/tmp/a b.json"
    // result=erased gives report → /tmp/a b.json and result → erased. A repeated name keeps its
    // last value.
    static const std::regex Field(R"re(([a-z0-9_]+)=(?:"((?:[^"\\]|\\.)*)"|(\S+)))re");
    for (auto it = std::sregex_iterator(entry.Text.begin(), entry.Text.end(), Field); it != std::sregex_iterator();
         ++it)
        entry.Fields[(*it)[1]] = (*it)[2].matched ? (*it)[2].str() : (*it)[3].str();
    return entry;
}

// Hex SHA-256 of the file's bytes, in the lower case Qt's toHex gives, to compare with an entry's
// report_sha256.
std::string FileSha256(const std::string &path) {
    const std::string bytes = ReadFile(path);
    return QCryptographicHash::hash(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// The syslog priority of the user facility (1 << 3) at a severity.
constexpr int UserNotice = 8 + 5;
// With UserNotice at 13, a finished run is expected at 13 and a failed one at 11 (user facility 8
// plus error severity 3).
constexpr int UserError = 8 + 3;

// Each test gets a datagram socket bound at log.socket in its folder. RunLogged points a child's
// /dev/log at it, and Entries drains whatever has queued, so entries from several runs arrive in
// run order.
class TSystemLogTest : public TCliTest {
protected:
    // The socket is bound before any child runs, so no entry is sent before the listener exists. A
    // failed socket or bind marks the test failed without stopping it.
    TSystemLogTest() {
        listener_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const std::string path = Path("log.socket");
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // At most sun_path minus one bytes are copied into the zeroed address, so the name always
        // ends in a NUL; a longer path would be cut.
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        if (listener_ < 0 || bind(listener_, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
            ADD_FAILURE() << "no datagram socket at " << path;
    }
    ~TSystemLogTest() override { close(listener_); }

    // Runs vorlix-cli with /dev/log leading to logSocket (the test's listening one unless
    // another is given): /dev is an overlay of the real one in the child's own mount
    // namespace, so /dev/log can be made there whether or not the system has one.
    TCliResult RunLogged(const std::vector<std::string> &arguments, std::string logSocket = {}) {
        if (logSocket.empty())
            logSocket = Path("log.socket");
        // The overlay needs an upper and a work directory. create_directories leaves existing ones
        // alone, so a second run in the same test reuses the upper layer and the /dev/log made
        // there before.
        const std::string upper = Path("dev-upper");
        const std::string work = Path("dev-work");
        fs::create_directories(upper);
        fs::create_directories(work);
        TChildSetup setup;
        // Each setup failure exits 127 with no output, which RunLogged reads below as a missing
        // namespace or overlay. Making every mount private first keeps the overlay on /dev from
        // propagating out of the child's namespace.
        setup.BeforeExec = [&] {
            const std::string options = "lowerdir=/dev,upperdir=" + upper + ",workdir=" + work;
            if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("vorlix-dev", "/dev", "overlay", 0, options.c_str()) != 0)
                _exit(127);
            // Removes any /dev/log the overlay shows, whether the system's own or one left from an
            // earlier run, since symlink fails on an existing name. Its failure when there is none
            // is ignored.
            unlink("/dev/log");
            if (symlink(logSocket.c_str(), "/dev/log") != 0)
                _exit(127);
        };
        const TCliResult result = RunCliChild(arguments, {}, setup);
        // Exit 127 with empty stdout and stderr is taken as the setup failing rather than the CLI.
        // From then on skipped_ makes SKIP_WITHOUT_NAMESPACE skip the test.
        if (result.ExitCode == 127 && result.Out.empty() && result.Err.empty())
            skipped_ = true;
        return result;
    }

    // The entries the listening socket received so far.
    std::vector<TLogEntry> Entries() const {
        std::vector<TLogEntry> entries;
        char datagram[4096];
        for (;;) {
            // MSG_DONTWAIT makes an empty queue return -1 at once, so the loop ends instead of
            // blocking; any other error ends it too. Each recv takes exactly one datagram.
            const ssize_t length = recv(listener_, datagram, sizeof datagram, MSG_DONTWAIT);
            if (length < 0)
                return entries;
            entries.push_back(ParseEntry(std::string(datagram, static_cast<std::size_t>(length))));
        }
    }

    bool skipped_ = false;

private:
    int listener_ = -1;
};

// Must come after the test's first RunLogged, since skipped_ is only set there.
#define SKIP_WITHOUT_NAMESPACE()                                                                                       \
    if (skipped_)                                                                                                      \
    GTEST_SKIP() << "no private mount namespace with an overlay on /dev here"

// The restore reads the unit.bin backup that the erase wrote, so the two runs must go in this
// order.
TEST_F(TSystemLogTest, AFinishedEraseAndRestoreEachGiveOneEntryWithTheirRecordsFields) {
    const TCliResult erase = RunLogged({"erase", "--backup", Path("unit.bin"), "--report", Path("erase.json")});
    SKIP_WITHOUT_NAMESPACE();
    ASSERT_EQ(erase.ExitCode, 0) << erase.Err;
    const TCliResult restore =
        RunLogged({"restore", Path("unit.bin"), "--regions", "bulk", "--report", Path("restore.json")});
    ASSERT_EQ(restore.ExitCode, 0) << restore.Err;
    // The refusal message (see the last test) mentions "system log", so its absence means the
    // entry was sent.
    EXPECT_EQ(erase.Err.find("system log"), std::string::npos) << erase.Err;

    const std::vector<TLogEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 2u);
    const struct {
        const char *Command;
        const char *Result;
        std::string Report;
    } expected[] = {{"erase", "erased", Path("erase.json")}, {"restore", "restored", Path("restore.json")}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(entries[i].Text);
        EXPECT_EQ(entries[i].Priority, UserNotice);
        EXPECT_EQ(entries[i].Ident, "vorlix-cli");
        // rfind at position 0 checks that the text starts with, for example, "erase erased: ".
        EXPECT_EQ(entries[i].Text.rfind(std::string(expected[i].Command) + " " + expected[i].Result + ": ", 0), 0u);
        EXPECT_EQ(entries[i].Fields.at("serial_text"), KnownSerialText);
        EXPECT_EQ(entries[i].Fields.at("result"), expected[i].Result);
        EXPECT_EQ(entries[i].Fields.at("report"), expected[i].Report);
        EXPECT_EQ(entries[i].Fields.at("report_sha256"), FileSha256(expected[i].Report));
        // The entry is of the finished record, not the started one.
        const QJsonObject report = ReadJson(expected[i].Report);
        EXPECT_EQ(report["result"].toString().toStdString(), expected[i].Result);
        EXPECT_EQ(entries[i].Fields.at("record_id"), report["record_id"].toString().toStdString());
    }
}

TEST_F(TSystemLogTest, EachUnitOfTheBatchGivesOneEntryOfItsOwnRecord) {
    const std::string reports = Path("reports");
    fs::create_directory(reports);
    Sim.Set("SEQUENCE", "1111222233334444,AAAABBBBCCCCDDDD");
    // A report path ending in "/" names a folder, so each unit's report gets its own file there.
    const TCliResult batch = RunLogged({"erase", "--repeat", "--wait", "1", "--report", reports + "/"});
    SKIP_WITHOUT_NAMESPACE();
    ASSERT_EQ(batch.ExitCode, 0) << batch.Err;

    const std::vector<TLogEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 2u);
    std::set<std::string> reportsLogged;
    for (const auto &[entry, serial] :
         {std::pair{entries[0], "1111-2222-3333-4444"}, {entries[1], "AAAA-BBBB-CCCC-DDDD"}}) {
        SCOPED_TRACE(entry.Text);
        EXPECT_EQ(entry.Priority, UserNotice);
        EXPECT_EQ(entry.Fields.at("serial_text"), serial);
        EXPECT_EQ(entry.Fields.at("result"), "erased");
        const std::string &report = entry.Fields.at("report");
        EXPECT_EQ(fs::path(report).parent_path(), fs::path(reports));
        EXPECT_NE(fs::path(report).filename().string().find(serial), std::string::npos);
        EXPECT_EQ(entry.Fields.at("report_sha256"), FileSha256(report));
        EXPECT_EQ(entry.Fields.at("record_id"), ReadJson(report)["record_id"].toString().toStdString());
        reportsLogged.insert(report);
    }
    // Two distinct report paths show that the units did not share one record.
    EXPECT_EQ(reportsLogged.size(), 2u);
}

TEST_F(TSystemLogTest, AFailureIsAnErrorAndARunWithoutAReportIsLoggedToo) {
    // Status 31 makes this erase exit 1; the empty value set after the run lets the second erase
    // succeed.
    Sim.Set("WRITE_STATUS", "31");
    const TCliResult failed = RunLogged({"erase", "--report", Path("failed.json")});
    SKIP_WITHOUT_NAMESPACE();
    EXPECT_EQ(failed.ExitCode, 1) << failed.Err;
    Sim.Set("WRITE_STATUS", "");
    const TCliResult plain = RunLogged({"erase"});
    EXPECT_EQ(plain.ExitCode, 0) << plain.Err;

    const std::vector<TLogEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Priority, UserError) << entries[0].Text;
    EXPECT_EQ(entries[0].Fields.at("result"), "failed");
    EXPECT_EQ(entries[0].Fields.at("report_sha256"), FileSha256(Path("failed.json")));
    EXPECT_EQ(entries[1].Priority, UserNotice) << entries[1].Text;
    // A run without --report logs "-" for both of its report fields instead of leaving them out.
    EXPECT_EQ(entries[1].Fields.at("report"), "-");
    EXPECT_EQ(entries[1].Fields.at("report_sha256"), "-");
}

TEST_F(TSystemLogTest, NoSyslogMakesNoEntry) {
    const TCliResult erase = RunLogged({"erase", "--no-syslog", "--report", Path("erase.json")});
    SKIP_WITHOUT_NAMESPACE();
    EXPECT_EQ(erase.ExitCode, 0) << erase.Err;
    // A restore refused before the device (the file is no image) finishes no record either.
    EXPECT_EQ(RunLogged({"restore", Path("erase.json"), "--regions", "bulk"}).ExitCode, 2);
    // Neither the --no-syslog erase nor the refused restore queued anything.
    EXPECT_TRUE(Entries().empty());
}

TEST_F(TSystemLogTest, ALogThatRefusesTheEntryIsNamedAndFailsNothing) {
    // A socket file whose listener is gone: the connection is refused.
    const std::string dead = Path("dead.socket");
    const int socketFd = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    dead.copy(address.sun_path, sizeof address.sun_path - 1);
    // bind creates the socket file. Closing the socket leaves that file with no listener, so a
    // datagram sent to it is refused.
    ASSERT_EQ(bind(socketFd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    close(socketFd);

    const TCliResult erase = RunLogged({"erase", "--report", Path("erase.json")}, dead);
    SKIP_WITHOUT_NAMESPACE();
    EXPECT_EQ(erase.ExitCode, 0) << erase.Err;
    EXPECT_NE(erase.Err.find("vorlix-cli: the system log has no entry of this erase: /dev/log: Connection refused\n"),
              std::string::npos)
        << erase.Err;
    // The refused log entry changes neither the report's result nor the erased bulk span.
    EXPECT_EQ(ReadJson(Path("erase.json"))["result"].toString(), "erased");
    EXPECT_TRUE(AllZero(Sim.Eeprom(), BulkSpan));
}

} // namespace
