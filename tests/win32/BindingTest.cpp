// Starting vorlix.exe where DAVLUX.dll is missing, lacks an entry, is no library, is built for
// the other Windows architecture, or lies only in the working directory and on PATH: a box
// naming the library (and the entry, or the architectures and the zip to use, or the folders
// searched), exit status 1, and the planted library never loaded.

#include "tests/support/SimulatedDevice.h"
#include "tests/support/TestPlatform.h"
#include "tests/win32/DrivenProgram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

constexpr int BoxTextId = 0xFFFF;

class Win32Binding : public testing::Test {
protected:
    void SetUp() override {
        programFolder_ = MakeTemporaryFolder();
        workFolder_ = MakeTemporaryFolder();
        program_ = (fs::path(programFolder_) / "vorlix.exe").string();
        fs::copy_file(VORLIX_PROGRAM, program_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(programFolder_, ignored);
        fs::remove_all(workFolder_, ignored);
    }
    // Runs the copy of vorlix.exe, answers its box and returns the box's text and the exit status.
    std::pair<std::string, int> Run(const std::string &searchPath = "") {
        TDrivenProgram program(program_, {}, workFolder_, searchPath);
        EXPECT_TRUE(program.Started());
        HWND box = program.WaitForWindow("#32770", "Vorlix");
        EXPECT_NE(box, nullptr) << "no box";
        std::string text;
        if (box != nullptr) {
            text = WindowText(GetDlgItem(box, BoxTextId));
            Click(GetDlgItem(box, IDOK));
        }
        return {text, program.WaitForExit()};
    }

    // The sentence that names where the program looked, with the program's own folder.
    void ExpectTheFoldersSearched(const std::string &text) const {
        EXPECT_NE(text.find("Vorlix looks for DAVLUX.dll only in its own folder, "), std::string::npos) << text;
        EXPECT_NE(text.find(fs::path(programFolder_).filename().string() + ", and in the system folder, "),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find('%'), std::string::npos) << text;
    }

    TSimulatedDevice sim;
    std::string programFolder_;
    std::string workFolder_;
    std::string program_;
};

TEST_F(Win32Binding, MissingLibraryIsNamedAndTheProgramExits) {
    const auto [text, status] = Run();
    EXPECT_EQ(status, 1);
    EXPECT_NE(text.find("The vendor USB library DAVLUX.dll could not be loaded: error 126"), std::string::npos) << text;
    ExpectTheFoldersSearched(text);
    // The box ends with the place the maker's library belongs in: this program's folder.
    const std::string hint = "\n\nThe maker's DAVLUX.dll belongs in the folder of vorlix.exe:\n";
    const std::size_t at = text.find(hint);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_TRUE(fs::equivalent(text.substr(at + hint.size()), programFolder_)) << text;
}

TEST_F(Win32Binding, LibraryThatIsNoProgramFileGetsTheSystemsWordsAndTheFolders) {
    std::ofstream(fs::path(programFolder_) / "DAVLUX.dll") << "not a library\n";
    const auto [text, status] = Run();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(text.rfind("The vendor USB library DAVLUX.dll could not be loaded: error 193: ", 0), 0u) << text;
    ExpectTheFoldersSearched(text);
}

TEST_F(Win32Binding, LibraryOfTheOtherArchitectureIsNamedWithTheZipToUse) {
    // The simulator's DAVLUX.dll of the other Windows build, which scripts/build-windows.sh
    // builds beside this one.
    if (!fs::exists(OTHER_ARCH_LIBRARY_FILE))
        GTEST_SKIP() << "no other Windows build at " << OTHER_ARCH_LIBRARY_FILE;
    fs::copy_file(OTHER_ARCH_LIBRARY_FILE, fs::path(programFolder_) / "DAVLUX.dll");
    const auto [text, status] = Run();
    EXPECT_EQ(status, 1);
    const std::string own = sizeof(void *) == 8 ? "64-bit" : "32-bit";
    const std::string other = sizeof(void *) == 8 ? "32-bit" : "64-bit";
    const std::string otherZip =
        std::string("vorlix-") + PROJECT_VERSION + (sizeof(void *) == 8 ? "-windows-x86.zip" : "-windows-x64.zip");
    EXPECT_EQ(text.rfind("The vendor USB library DAVLUX.dll could not be loaded: ", 0), 0u) << text;
    EXPECT_NE(text.find(fs::path(programFolder_).filename().string() + "\\DAVLUX.dll is a " + other +
                        " library, and this is the " + own + " Vorlix, which can load only a " + own +
                        " DAVLUX.dll. Use the " + other + " Vorlix with this library: " + otherZip + "."),
              std::string::npos)
        << text;
    EXPECT_TRUE(sim.CallLog().empty());
}

TEST_F(Win32Binding, MissingRequiredEntryIsNamedAndTheProgramExits) {
    fs::copy_file(INCOMPLETE_LIBRARY_FILE, fs::path(programFolder_) / "DAVLUX.dll");
    const auto [text, status] = Run();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(text, "The vendor USB library DAVLUX.dll lacks the required entry GetDevices.");
}

TEST_F(Win32Binding, LibraryInTheWorkingDirectoryOrOnPathIsNeverLoaded) {
    // The simulator would log its first call; it must never get one.
    fs::copy_file(SIM_LIBRARY_FILE, fs::path(workFolder_) / "DAVLUX.dll");
    const auto [text, status] = Run(workFolder_);
    EXPECT_EQ(status, 1);
    EXPECT_NE(text.find("DAVLUX.dll could not be loaded"), std::string::npos) << text;
    EXPECT_TRUE(sim.CallLog().empty());
}

TEST_F(Win32Binding, LibraryBesideTheProgramIsTheOneLoaded) {
    // The same planted library in the working directory, and the simulator beside the program.
    fs::copy_file(INCOMPLETE_LIBRARY_FILE, fs::path(workFolder_) / "DAVLUX.dll");
    fs::copy_file(SIM_LIBRARY_FILE, fs::path(programFolder_) / "DAVLUX.dll");
    TDrivenProgram program(program_, {}, workFolder_, workFolder_);
    ASSERT_TRUE(program.Started());
    HWND form = program.WaitForWindow("TForm1", "Vorlix");
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(sim.CallLog().empty());
    PostMessageA(form, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(), 0);
}

} // namespace
