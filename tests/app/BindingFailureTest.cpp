// Starting the program when the vendor library is missing, incomplete or planted in the
// working directory: a clear message and a nonzero exit, never a window or a crash.

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int exitCode;
    QProcess::ExitStatus exitStatus;
    std::string stderrText;
};

// Runs the program built without a run path, so only LD_LIBRARY_PATH can lead it to a library.
Outcome RunProgram(const QString &libraryPath, const QString &workingDirectory) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    if (libraryPath.isEmpty())
        environment.remove("LD_LIBRARY_PATH");
    else
        environment.insert("LD_LIBRARY_PATH", libraryPath);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDirectory);
    process.start(VORLIX_WITHOUT_RUNPATH, {});
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), process.exitStatus(), process.readAllStandardError().toStdString()};
}

TEST(BindingFailure, MissingLibraryIsNamedAndTheProgramExits) {
    QTemporaryDir empty;
    const Outcome outcome = RunProgram(empty.path(), empty.path());
    EXPECT_EQ(outcome.exitStatus, QProcess::NormalExit);
    EXPECT_NE(outcome.exitCode, 0);
    EXPECT_NE(outcome.stderrText.find("libdavlux.so could not be loaded"), std::string::npos) << outcome.stderrText;
}

TEST(BindingFailure, MissingRequiredEntryIsNamedAndTheProgramExits) {
    QTemporaryDir work;
    const Outcome outcome = RunProgram(INCOMPLETE_LIBRARY_DIR, work.path());
    EXPECT_EQ(outcome.exitStatus, QProcess::NormalExit);
    EXPECT_NE(outcome.exitCode, 0);
    EXPECT_NE(outcome.stderrText.find("libdavlux.so lacks the required entry GetDevices"), std::string::npos)
        << outcome.stderrText;
}

TEST(BindingFailure, LibraryInTheWorkingDirectoryIsNeverLoaded) {
    QTemporaryDir work;
    ASSERT_TRUE(QFile::copy(SIM_LIBRARY_FILE, work.filePath("libdavlux.so")));
    const Outcome outcome = RunProgram(QString(), work.path());
    EXPECT_NE(outcome.exitCode, 0);
    EXPECT_NE(outcome.stderrText.find("could not be loaded"), std::string::npos) << outcome.stderrText;
}

} // namespace
