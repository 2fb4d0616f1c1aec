// Starting the program when the vendor library is missing, incomplete or planted in the
// working directory: a clear message and a nonzero exit, never a window or a crash. The
// program finds its library through its run path, relative to its own folder, and never
// through the working directory.

#include "tests/support/ProgramProcess.h"
#include "tests/support/SimulatedDevice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Puts a copy of `file` at `path` inside `root`, making the folders on the way.
void CopyInto(const QTemporaryDir &root, const QString &path, const QString &file) {
    const QString target = root.filePath(path);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path())) << target.toStdString();
    ASSERT_TRUE(QFile::copy(file, target)) << target.toStdString();
}

TProgramStart Start(const QString &program, const QString &workingDirectory,
                    const std::string &libraryPath = std::string()) {
    TSimulatedDevice sim;
    return StartProgram(program.toStdString(), workingDirectory.toStdString(), libraryPath, sim);
}

void ExpectNotLoaded(const TProgramStart &outcome, const std::string &why) {
    EXPECT_FALSE(outcome.Started) << why;
    EXPECT_EQ(outcome.ExitCode, 1) << why;
    EXPECT_NE(outcome.StderrText.find("libdavlux.so could not be loaded"), std::string::npos)
        << why << ": " << outcome.StderrText;
}

TEST(BindingFailure, MissingLibraryIsNamedAndTheProgramExits) {
    QTemporaryDir empty;
    ExpectNotLoaded(Start(VORLIX_WITHOUT_RUNPATH, empty.path(), empty.path().toStdString()), "empty library path");
}

TEST(BindingFailure, MissingRequiredEntryIsNamedAndTheProgramExits) {
    QTemporaryDir work;
    const TProgramStart outcome = Start(VORLIX_WITHOUT_RUNPATH, work.path(), INCOMPLETE_LIBRARY_DIR);
    EXPECT_FALSE(outcome.Started);
    EXPECT_EQ(outcome.ExitCode, 1);
    EXPECT_NE(outcome.StderrText.find("libdavlux.so lacks the required entry GetDevices"), std::string::npos)
        << outcome.StderrText;
}

TEST(BindingFailure, LibraryInTheWorkingDirectoryIsNeverLoaded) {
    QTemporaryDir work;
    CopyInto(work, "libdavlux.so", SIM_LIBRARY_FILE);
    ExpectNotLoaded(Start(VORLIX_WITHOUT_RUNPATH, work.path()), "no run path");
}

// The program built here, in place, started from a folder that holds a library lacking an
// entry: it binds the simulator its run path leads to and starts.
TEST(RunPath, BuildTreeProgramIgnoresALibraryInTheWorkingDirectory) {
    QTemporaryDir work;
    CopyInto(work, "libdavlux.so", INCOMPLETE_LIBRARY_DIR "/libdavlux.so");
    const TProgramStart outcome = Start(VORLIX_BUILD_TREE_PROGRAM, work.path());
    EXPECT_TRUE(outcome.Started) << outcome.StderrText;
}

// A copy of each program in a tree of its own, placed as in the build tree or as installed.
struct Layout {
    const char *name;
    const char *program;
    // Where the program and the folder its run path leads to sit, relative to the tree.
    const char *programInTree;
    const char *libraryFolderInTree;
};

const Layout Layouts[] = {
    {"build tree", VORLIX_BUILD_TREE_PROGRAM, BUILD_TREE_PROGRAM_IN_TREE, BUILD_TREE_LIBRARY_FOLDER},
    {"installed", VORLIX_INSTALLED_PROGRAM, INSTALLED_PROGRAM_IN_TREE, INSTALLED_LIBRARY_FOLDER},
};

TEST(RunPath, LeadsFromTheProgramsOwnFolderWhereverTheTreeIs) {
    for (const Layout &layout : Layouts) {
        QTemporaryDir tree;
        QTemporaryDir work;
        CopyInto(tree, layout.programInTree, layout.program);
        CopyInto(tree, QString(layout.libraryFolderInTree) + "/libdavlux.so", SIM_LIBRARY_FILE);
        CopyInto(work, "libdavlux.so", INCOMPLETE_LIBRARY_DIR "/libdavlux.so");
        const TProgramStart outcome = Start(tree.filePath(layout.programInTree), work.path());
        EXPECT_TRUE(outcome.Started) << layout.name << ": " << outcome.StderrText;
    }
}

TEST(RunPath, WithItsLibraryFolderMissingALibraryInTheWorkingDirectoryIsNeverLoaded) {
    for (const Layout &layout : Layouts) {
        QTemporaryDir tree;
        QTemporaryDir work;
        CopyInto(tree, layout.programInTree, layout.program);
        CopyInto(work, "libdavlux.so", SIM_LIBRARY_FILE);
        // Started from its own folder too: a run path entry relative to the working directory
        // would then lead to the tree's folders.
        CopyInto(tree, QFileInfo(layout.programInTree).path() + "/libdavlux.so", SIM_LIBRARY_FILE);
        const QString program = tree.filePath(layout.programInTree);
        ExpectNotLoaded(Start(program, work.path()), layout.name);
        ExpectNotLoaded(Start(program, QFileInfo(program).path()), std::string(layout.name) + ", from its own folder");
    }
}

} // namespace
