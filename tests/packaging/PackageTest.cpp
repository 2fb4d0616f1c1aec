// The Debian package as a user gets it: what it holds, and its vorlix unpacked with dpkg and
// started from there.

#include "tests/support/ProgramProcess.h"
#include "tests/support/SimulatedDevice.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace {

std::string RunTool(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
}

std::set<std::string> Lines(const std::string &text) {
    std::set<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty())
            lines.insert(line);
    }
    return lines;
}

// Every file and link the package installs, as absolute paths; folders left out.
std::set<std::string> PackagedFiles() {
    std::set<std::string> files;
    std::istringstream listing(RunTool("dpkg-deb", {"--contents", VORLIX_DEB_FILE}));
    for (std::string line; std::getline(listing, line);) {
        if (line.empty() || line[0] == 'd')
            continue;
        // "-rw-r--r-- root/root 213 2026-12-16 13:54 ./usr/lib/..."; a link adds " -> target".
        std::string path = line.substr(line.find(" ./") + 2);
        path = path.substr(0, path.find(" -> "));
        files.insert(path);
    }
    return files;
}

TEST(Package, HoldsTheProgramItsLibraryTheRuleAndTheDesktopFiles) {
    std::ifstream expectedFile(EXPECTED_FILES);
    const std::set<std::string> expected =
        Lines({std::istreambuf_iterator<char>(expectedFile), std::istreambuf_iterator<char>()});
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(PackagedFiles(), expected);
}

TEST(Package, VersionIsTheProjectVersion) {
    EXPECT_EQ(RunTool("dpkg-deb", {"--field", VORLIX_DEB_FILE, "Version"}), PROJECT_VERSION "\n");
}

// The package unpacked into a folder of its own.
class TUnpackedPackage : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        RunTool("dpkg-deb", {"--extract", VORLIX_DEB_FILE, root_.path()});
    }
    std::string Program() const { return root_.filePath("usr/bin/vorlix").toStdString(); }
    QString PrivateLibrary() const { return root_.filePath("usr/lib/vorlix/libdavlux.so"); }

    QTemporaryDir root_;
    QTemporaryDir work_;
};

TEST_F(TUnpackedPackage, StartsOnTheSimulatedLibraryByLibraryPath) {
    TSimulatedDevice sim;
    const TProgramStart outcome = StartProgram(Program(), work_.path().toStdString(), SIM_LIBRARY_DIR, sim);
    EXPECT_TRUE(outcome.Started) << outcome.StderrText;
}

// With the simulator in the place of the packaged USB library, the program finds it through
// its run path, not a library in the working directory; without it, it finds none.
TEST_F(TUnpackedPackage, FindsItsPrivateLibraryAndNeverTheWorkingDirectorys) {
    ASSERT_TRUE(QFile::exists(PrivateLibrary()));
    ASSERT_TRUE(QFile::remove(PrivateLibrary()));
    ASSERT_TRUE(QFile::copy(SIM_LIBRARY_DIR "/libdavlux.so", PrivateLibrary()));
    ASSERT_TRUE(QFile::copy(INCOMPLETE_LIBRARY_DIR "/libdavlux.so", work_.filePath("libdavlux.so")));
    {
        TSimulatedDevice sim;
        const TProgramStart outcome = StartProgram(Program(), work_.path().toStdString(), std::string(), sim);
        EXPECT_TRUE(outcome.Started) << outcome.StderrText;
    }

    ASSERT_TRUE(QFile::remove(PrivateLibrary()));
    ASSERT_TRUE(QFile::remove(work_.filePath("libdavlux.so")));
    ASSERT_TRUE(QFile::copy(SIM_LIBRARY_DIR "/libdavlux.so", work_.filePath("libdavlux.so")));
    TSimulatedDevice sim;
    const TProgramStart outcome = StartProgram(Program(), work_.path().toStdString(), std::string(), sim);
    EXPECT_FALSE(outcome.Started);
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_NE(outcome.StderrText.find("libdavlux.so could not be loaded"), std::string::npos) << outcome.StderrText;
}

} // namespace
