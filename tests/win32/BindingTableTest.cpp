// vorlix.exe and vorlix-cli.exe over every form of the simulated DAVLUX.dll that this build
// makes (on x64 the complete one and the one without DAVLUX_CloseDevice; on x86 also __stdcall
// entries under their decorated names and __cdecl entries): the identity lines, the default
// erase, the dump, and the EEPROM image byte for byte afterwards.

#include "tests/support/SimulatedDevice.h"
#include "tests/support/TestPlatform.h"
#include "tests/win32/CliRun.h"
#include "tests/win32/DrivenProgram.h"
#include "text/DisplayText.h"
#include "win32/ControlIds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// One form of the simulated library: Name labels the test instance, and File is the path copied in
// as DAVLUX.dll.
struct TLibraryForm {
    std::string Name;
    std::string File;
};

// VORLIX_SIM_FORMS: "name=file|name=file|..."
std::vector<TLibraryForm> LibraryForms() {
    // Items are split on '|' and then at the first '=': "x64=a.dll|nocl=b.dll" gives {x64, a.dll}
    // and {nocl, b.dll}.
    std::vector<TLibraryForm> forms;
    std::stringstream list(VORLIX_SIM_FORMS);
    for (std::string item; std::getline(list, item, '|');) {
        const std::size_t equals = item.find('=');
        // An item without '=' gets the whole item as both name and file, since npos + 1 wraps to
        // 0.
        forms.push_back({item.substr(0, equals), item.substr(equals + 1)});
    }
    return forms;
}

class Win32BindingTable : public testing::TestWithParam<TLibraryForm> {
protected:
    // Each instance gets a fresh folder holding both programs and its form as DAVLUX.dll, so both
    // programs load that form from their own folder.
    void SetUp() override {
        folder_ = MakeTemporaryFolder();
        fs::copy_file(VORLIX_PROGRAM, fs::path(folder_) / "vorlix.exe");
        fs::copy_file(VORLIX_CLI, fs::path(folder_) / "vorlix-cli.exe");
        fs::copy_file(GetParam().File, fs::path(folder_) / "DAVLUX.dll");
    }
    void TearDown() override {
        std::error_code ignored;
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        fs::remove_all(folder_, ignored);
    }
    TResult RunCli(const std::vector<std::string> &arguments) const {
        return TCliRun((fs::path(folder_) / "vorlix-cli.exe").string(), folder_, arguments).Finish();
    }
    // The image after the default erase: bulk and user area zero, mode byte C0, the rest kept.
    static std::vector<uint8_t> ErasedByDefault(std::vector<uint8_t> image) {
        // In an 8192-byte image this zeroes the 7656 bulk bytes (8 to 7663) and the 512 user-area
        // bytes (7680 to 8191). Bytes 1 to 7 and 7664 to 7679 are kept, and byte 0 becomes 0xC0.
        std::fill(image.begin() + 8, image.begin() + 7664, uint8_t{0});
        std::fill(image.begin() + 7680, image.end(), uint8_t{0});
        image[0] = 0xC0;
        return image;
    }
    // Only valid once form_ is set from the found window.
    HWND Control(int id) const { return GetDlgItem(form_, id); }
    std::vector<std::string> DeviceLines() const { return Lines(WindowText(Control(ControlId::DeviceMemo))); }

    TSimulatedDevice sim;
    std::string folder_;
    HWND form_ = nullptr;
};

TEST_P(Win32BindingTable, IdentityEraseAndDumpLeaveTheImageAsExpected) {
    sim.Set("SERIAL", "0123456789ABCDEF");
    TDrivenProgram program((fs::path(folder_) / "vorlix.exe").string());
    ASSERT_TRUE(program.Started());
    form_ = program.WaitForWindow(MainWindowClass, MainWindowCaption);
    ASSERT_NE(form_, nullptr) << "no window";
    const std::vector<std::string> identity = DeviceLines();
    ASSERT_GE(identity.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(identity.begin(), identity.begin() + 4),
              (std::vector<std::string>{"Found TARQO USB-EE Simulated Device", "SN: 0123-4567-89AB-CDEF",
                                        "EEPROM Mode: C2 (firmware)", ""}));

    // The snapshot is taken before the erase, and its size is asserted because ErasedByDefault
    // indexes up to 7680.
    std::vector<uint8_t> expected = sim.Eeprom();
    ASSERT_EQ(expected.size(), 8192u);
    Click(Control(ControlId::butErase));
    // The erase runs in another process, so the memo is polled until its last line is "Done."; on
    // failure the whole memo is printed.
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<std::string> lines = DeviceLines();
        return !lines.empty() && lines.back() == "Done.";
    })) << WindowText(Control(ControlId::DeviceMemo));
    // Index 2 is the mode line, after the Found and SN lines.
    EXPECT_EQ(DeviceLines()[2], "EEPROM Mode: C0 (plain)");
    expected = ErasedByDefault(expected);
    EXPECT_EQ(sim.Eeprom(), expected);

    HWND memoDebug = Control(ControlId::memoDebug);
    Click(Control(ControlId::butDump));
    // The dump is complete once memoDebug holds any text.
    ASSERT_TRUE(WaitUntil([&] { return !WindowText(memoDebug).empty(); }));
    EXPECT_EQ(WindowText(memoDebug), BytesToHex(expected.data(), expected.size()));

    Click(Control(ControlId::butClose));
    // Closing through the window's button must end the program with status 0.
    EXPECT_EQ(program.WaitForExit(), 0);
}

TEST_P(Win32BindingTable, TheCommandLinesIdentityEraseAndDumpLeaveTheImageAsExpected) {
    sim.Set("SERIAL", "0123456789ABCDEF");
    const TResult info = RunCli({"info"});
    EXPECT_EQ(info.ExitCode, 0) << info.Out << info.Err;
    EXPECT_EQ(OutputLines(info.Out),
              (std::vector<std::string>{"Found TARQO USB-EE Simulated Device", "SN: 0123-4567-89AB-CDEF",
                                        "EEPROM Mode: C2 (firmware)"}));

    // Computed before the erase, while sim.Eeprom() still holds the original image.
    const std::vector<uint8_t> expected = ErasedByDefault(sim.Eeprom());
    ASSERT_EQ(expected.size(), 8192u);
    const TResult erase = RunCli({"erase"});
    EXPECT_EQ(erase.ExitCode, 0) << erase.Out << erase.Err;
    ASSERT_FALSE(OutputLines(erase.Out).empty()) << erase.Err;
    EXPECT_EQ(OutputLines(erase.Out).back(), "Done.");
    EXPECT_EQ(sim.Eeprom(), expected);

    const std::string dumpFile = (fs::path(folder_) / "dump.bin").string();
    // The dump is written as raw bytes to a file, which is compared byte for byte.
    const TResult dump = RunCli({"dump", "--output", dumpFile});
    EXPECT_EQ(dump.ExitCode, 0) << dump.Err;
    const std::string bytes = ReadFileBytes(dumpFile);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);
}

INSTANTIATE_TEST_SUITE_P(Forms, Win32BindingTable, testing::ValuesIn(LibraryForms()),
                         [](const testing::TestParamInfo<TLibraryForm> &form) { return form.param.Name; });

} // namespace
