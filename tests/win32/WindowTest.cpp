// The real vorlix.exe on the simulated DAVLUX.dll beside it, driven from this program through
// window messages: the start-up box, the identity lines, the layout, the erase, the dump, and
// closing.

#include "tests/support/CautionLines.h"
#include "tests/support/SimulatedDevice.h"
#include "tests/win32/DrivenProgram.h"
#include "text/DisplayText.h"
#include "win32/ControlIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The message box's own controls: its text and its icon.
constexpr int BoxTextId = 0xFFFF;
constexpr int BoxIconId = 0x0440;

// Takes a by value, so it appends b to its own copy and returns that; the caller's first vector is
// never changed, which lets calls nest as in Concat(Concat(x, y), z).
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The five lines one region's erase adds to DeviceMemo, in this order: the heading, then its four
// passes, each pass line starting with a space.
std::vector<std::string> RegionLines(const std::string &heading) {
    return {heading, " ... pass 1 of 4 (random)", " ... pass 2 of 4 (zeros)", " ... pass 3 of 4 (ones)",
            " ... pass 4 of 4 (factory state)"};
}

// The fixture has no TearDown: each test closes or awaits the program itself, and if an assertion
// stops a test early, the TDrivenProgram destructor ends a program still running. Every sim.Set in
// the tests comes before the program is started.
class Win32Window : public testing::Test {
protected:
    // Starts vorlix.exe and waits for its window, as any box before it was answered.
    void Start(const std::vector<std::string> &arguments = {}) {
        // Assigning a new unique_ptr destroys any TDrivenProgram held before, which ends that
        // program if it still runs.
        program = std::make_unique<TDrivenProgram>(VORLIX_PROGRAM, arguments);
        ASSERT_TRUE(program->Started()) << VORLIX_PROGRAM;
        form = program->WaitForWindow(MainWindowClass, MainWindowCaption);
        ASSERT_NE(form, nullptr) << "no window";
    }
    // Starts vorlix.exe and waits for a start-up box.
    HWND StartAtBox(const std::string &caption) {
        // No arguments are passed here. "#32770" is the window class Windows gives message boxes;
        // the result is nullptr when no such box appeared, and form is left untouched, so a test
        // that expects the main window next must set form itself.
        program = std::make_unique<TDrivenProgram>(VORLIX_PROGRAM);
        return program->WaitForWindow("#32770", caption);
    }
    HWND Control(int id) const { return GetDlgItem(form, id); }
    // Reads and splits the memo's whole text on each call, so a WaitUntil condition built on it
    // always sees the latest lines.
    std::vector<std::string> DeviceLines() const { return Lines(WindowText(Control(ControlId::DeviceMemo))); }
    bool DeviceMemoEndsWith(const std::string &line) const {
        const std::vector<std::string> lines = DeviceLines();
        // The empty check keeps back() from being read on an empty memo.
        return !lines.empty() && lines.back() == line;
    }
    // The bulk area's first pass is being written: the user area's first pass has the same
    // progress line, and a stop seen only there would come too late.
    bool WritingTheBulkAreasFirstPass() const {
        // The size check comes before lines[size - 2] is read, so a memo of fewer than two lines
        // simply reports false.
        const std::vector<std::string> lines = DeviceLines();
        return lines.size() >= 2 && lines[lines.size() - 2] == "Erasing Firmware..." &&
               lines.back() == " ... pass 1 of 4 (random)";
    }
    void CloseAndExpectExit() {
        // Click returns at once; WaitForExit then gives -1 if the program did not end within the
        // wait, which fails the expectation of 0.
        Click(Control(ControlId::butClose));
        EXPECT_EQ(program->WaitForExit(), 0);
    }

    TSimulatedDevice sim;
    std::unique_ptr<TDrivenProgram> program;
    HWND form = nullptr;
};

TEST_F(Win32Window, StartsWithTheIdentityAboveTheCautionTextEachLineUnwrapped) {
    sim.Set("PRODUCT", "TARQO EE-8K");
    sim.Set("SERIAL", "0123456789ABCDEF");
    sim.Set("MODE", "C2");
    ASSERT_NO_FATAL_FAILURE(Start());
    // The serial is shown in groups of four: "0123456789ABCDEF" becomes "0123-4567-89AB-CDEF";
    // three identity lines and a blank line come before the caution lines.
    const std::vector<std::string> expected =
        Concat({"Found TARQO EE-8K", "SN: 0123-4567-89AB-CDEF", "EEPROM Mode: C2 (firmware)", ""}, CautionLines);
    EXPECT_EQ(DeviceLines(), expected);
    // Each caution line starts the row after the one before it: none of them wrapped.
    HWND deviceMemo = Control(ControlId::DeviceMemo);
    const std::string text = WindowText(deviceMemo);
    const auto rowOf = [&](std::size_t line) {
        std::size_t at = 0;
        for (std::size_t n = 0; n < line; ++n)
            at = text.find("\r\n", at) + 2;
        return SendMessageA(deviceMemo, EM_LINEFROMCHAR, at, 0);
    };
    // Starts at index 4, the first caution line, and stops before the last; a wrapped line would
    // push the next line's row two or more past its own.
    for (std::size_t line = 4; line + 1 < expected.size(); ++line)
        EXPECT_EQ(rowOf(line + 1), rowOf(line) + 1) << expected[line];
    EXPECT_FALSE(IsWindowVisible(Control(ControlId::memoDebug))) << "memoDebug waits for a dump";
    // The exact list of calls made into the simulated device, in order; any extra or missing call
    // fails the test.
    EXPECT_EQ(sim.CallNames(), (std::vector<std::string>{"ResolveDeviceIndex 4294967293", "QueryDeviceInfo 0",
                                                         "GetDeviceSerialNumber 0", "GenericVendorRead 0 162 0 0 1"}));
    CloseAndExpectExit();
}

struct TControlCase {
    int Id;
    const char *WindowClass;
    const char *Caption;
    RECT Place;
};

TEST_F(Win32Window, ControlsHaveTheirCaptionsPlacesAndTabOrder) {
    ASSERT_NO_FATAL_FAILURE(Start({"debug"}));
    RECT client{};
    GetClientRect(form, &client);
    EXPECT_EQ(client.right, 427);
    EXPECT_EQ(client.bottom, 315);

    // Place holds left, top, right and bottom, so PNPCheck's {192, 8, 377, 25} is 185 wide and 17
    // high. DeviceMemo's caption is nullptr because its text is the device lines, so its text is
    // not checked.
    const TControlCase controls[] = {
        {ControlId::DeviceMemo, "Edit", nullptr, {0, 0, 185, 296}},
        {ControlId::PNPCheck, "Button", "&Plug && Play (CAUTION)", {192, 8, 377, 25}},
        {ControlId::FirmCheck, "Button", "&Bulk Area (Recommended)", {192, 32, 377, 49}},
        {ControlId::SNCheck, "Button", "&Serial Number (Not Recommended)", {192, 56, 377, 73}},
        {ControlId::UserCheck, "Button", "&User Area (Recommended)", {192, 80, 377, 97}},
        {ControlId::butErase, "Button", "Erase Checked Regions", {192, 104, 329, 129}},
        {ControlId::butClose, "Button", "Close", {192, 272, 265, 297}},
        {ControlId::memoDebug, "VorlixTextPane", "", {192, 136, 418, 267}},
        {ControlId::StatusBar1, "msctls_statusbar32", "", {0, 296, 427, 315}},
        {ControlId::butDump, "Button", "Display contents of EEPROM", {272, 272, 425, 297}},
    };
    for (const TControlCase &c : controls) {
        SCOPED_TRACE(c.Id);
        HWND control = Control(c.Id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(ClassOf(control), c.WindowClass);
        if (c.Caption != nullptr) {
            EXPECT_EQ(WindowText(control), c.Caption);
        }
        const RECT place = PlaceIn(form, control);
        EXPECT_EQ(place.left, c.Place.left);
        EXPECT_EQ(place.top, c.Place.top);
        EXPECT_EQ(place.right, c.Place.right);
        EXPECT_EQ(place.bottom, c.Place.bottom);
    }
    // The default boxes: Bulk Area and User Area checked, the other two not. PNPCheck + box relies
    // on the four check ids being consecutive in this order.
    const int checked[] = {BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED, BST_CHECKED};
    for (int box = 0; box < 4; ++box)
        EXPECT_EQ(SendMessageA(Control(ControlId::PNPCheck + box), BM_GETCHECK, 0, 0), checked[box]) << box;

    // Tab walks the controls in this order and round again; the status bar takes no focus.
    const int order[] = {ControlId::DeviceMemo, ControlId::PNPCheck,  ControlId::FirmCheck, ControlId::SNCheck,
                         ControlId::UserCheck,  ControlId::butErase,  ControlId::butClose,  ControlId::memoDebug,
                         ControlId::butDump,    ControlId::DeviceMemo};
    // Nine pairs are checked; the last, butDump to DeviceMemo, proves the walk wraps round, and
    // StatusBar1 is absent from the order.
    for (std::size_t n = 0; n + 1 < std::size(order); ++n)
        EXPECT_EQ(GetNextDlgTabItem(form, Control(order[n]), FALSE), Control(order[n + 1])) << n;

    // Resized, memoDebug keeps its distance to every edge and the bottom buttons to the bottom.
    RECT frame{};
    GetWindowRect(form, &frame);
    // The frame grows by 100 by 60, and so does the client area. The wait on butDump's top
    // reaching 332 (272 + 60) comes first because the layout may follow the resize only after this
    // call returns.
    SetWindowPos(form, nullptr, 0, 0, frame.right - frame.left + 100, frame.bottom - frame.top + 60,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitUntil([&] { return PlaceIn(form, Control(ControlId::butDump)).top == 332; }));
    const RECT debug = PlaceIn(form, Control(ControlId::memoDebug));
    EXPECT_EQ(debug.left, 192);
    EXPECT_EQ(debug.top, 136);
    // 418 + 100 and 267 + 60: memoDebug's right and bottom edges move with the window;
    // DeviceMemo's bottom goes from 296 to 356, while butErase keeps its top of 104.
    EXPECT_EQ(debug.right, 518);
    EXPECT_EQ(debug.bottom, 327);
    EXPECT_EQ(PlaceIn(form, Control(ControlId::butClose)).top, 332);
    EXPECT_EQ(PlaceIn(form, Control(ControlId::DeviceMemo)).bottom, 356);
    EXPECT_EQ(PlaceIn(form, Control(ControlId::butErase)).top, 104);
    CloseAndExpectExit();
}

TEST_F(Win32Window, DefaultEraseListsItsProgressAndLeavesTheRegionsErased) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // A snapshot of the 8192-byte image before the erase, from which the expected result is built.
    std::vector<uint8_t> expected = sim.Eeprom();
    ASSERT_EQ(expected.size(), 8192u);
    Click(Control(ControlId::butErase));
    ASSERT_TRUE(WaitUntil([&] { return DeviceMemoEndsWith("Done."); })) << WindowText(Control(ControlId::DeviceMemo));

    const std::vector<std::string> lines = DeviceLines();
    EXPECT_EQ(lines[2], "EEPROM Mode: C0 (plain)");
    // Skips the lines shown at start-up; everything after them must be exactly the two regions'
    // progress lines followed by "Done.".
    const std::vector<std::string> progress(lines.begin() + 11, lines.end());
    EXPECT_EQ(progress,
              Concat(Concat(RegionLines("Erasing Firmware..."), RegionLines("Erasing User Area...")), {"Done."}));
    // Bytes 8 up to 7664 (7656 bytes) and 7680 to the end (512 bytes) become zero; bytes 1 to 7
    // and 7664 to 7679 keep their old values, and byte 0 becomes 0xC0.
    std::fill(expected.begin() + 8, expected.begin() + 7664, uint8_t{0});
    std::fill(expected.begin() + 7680, expected.end(), uint8_t{0});
    expected[0] = 0xC0;
    EXPECT_EQ(sim.Eeprom(), expected);
    CloseAndExpectExit();
}

TEST_F(Win32Window, DumpShowsTheDebugPaneWithTheImageAsOneLine) {
    ASSERT_NO_FATAL_FAILURE(Start());
    HWND memoDebug = Control(ControlId::memoDebug);
    Click(Control(ControlId::butDump));
    // Waits for the pane's first text, which shows that the dump has been written.
    ASSERT_TRUE(WaitUntil([&] { return !WindowText(memoDebug).empty(); }));
    EXPECT_TRUE(IsWindowVisible(memoDebug));
    const std::vector<uint8_t> image = sim.Eeprom();
    EXPECT_EQ(WindowText(memoDebug), BytesToHex(image.data(), image.size()));

    // A second dump adds a second line; the pane wraps them into many rows.
    Click(Control(ControlId::butDump));
    ASSERT_TRUE(WaitUntil([&] { return Lines(WindowText(memoDebug)).size() == 2; }));
    EXPECT_EQ(Lines(WindowText(memoDebug))[1], BytesToHex(image.data(), image.size()));
    // One line of hex for 8192 bytes wraps into more than 100 rows of the pane.
    EXPECT_GT(SendMessageA(memoDebug, EM_GETLINECOUNT, 0, 0), 100);
    CloseAndExpectExit();
}

TEST_F(Win32Window, AnArgumentShowsTheDebugPaneAndTheEraseEchoesItsRandomData) {
    sim.Set("MODE", "C0");
    ASSERT_NO_FATAL_FAILURE(Start({"x"}));
    HWND memoDebug = Control(ControlId::memoDebug);
    EXPECT_TRUE(IsWindowVisible(memoDebug));
    Click(Control(ControlId::butErase));
    ASSERT_TRUE(WaitUntil([&] { return DeviceMemoEndsWith("Done."); }));
    const std::vector<std::string> echoes = Lines(WindowText(memoDebug));
    ASSERT_EQ(echoes.size(), 2u);
    // rfind with position 0 matches only at the start, so this tests that the echo begins with the
    // prefix; 0x0008 and 0x1E00 are offsets 8 and 7680.
    EXPECT_EQ(echoes[0].rfind("@0008 := ", 0), 0u);
    // 9 characters of prefix plus three characters for each of the 7656 bytes written at offset 8.
    EXPECT_EQ(echoes[0].size(), 9u + 3u * 7656u);
    EXPECT_EQ(echoes[1].rfind("@1E00 := ", 0), 0u);
    CloseAndExpectExit();
}

TEST_F(Win32Window, EscClosesTheWindow) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // The Esc key goes to the DeviceMemo child control rather than to the window itself.
    PressKey(Control(ControlId::DeviceMemo), VK_ESCAPE);
    EXPECT_EQ(program->WaitForExit(), 0);
}

TEST_F(Win32Window, CloseDuringAnEraseStopsAtThePassBoundary) {
    // 240 pages of modelled write time: each bulk pass takes a noticeable while.
    sim.Set("PAGE_WRITE_US", "4000");
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::vector<uint8_t> before = sim.Eeprom();
    Click(Control(ControlId::butErase));
    ASSERT_TRUE(WaitUntil([&] { return WritingTheBulkAreasFirstPass(); }));
    Click(Control(ControlId::butClose));
    EXPECT_EQ(program->WaitForExit(), 0);

    const std::vector<std::string> calls = sim.CallNames();
    // A full bulk erase writes 7656 bytes at offset 8 four times, once per pass; between one and
    // three such writes means the erase stopped at a pass boundary.
    const auto writes = std::count(calls.begin(), calls.end(), "GenericVendorWrite 0 162 8 0 7656");
    EXPECT_GE(writes, 1);
    EXPECT_LT(writes, 4) << "the erase went on after Close";
    const std::vector<uint8_t> after = sim.Eeprom();
    // The user area, from offset 7680 on, comes after the bulk area, so an erase stopped there
    // never reached it.
    EXPECT_TRUE(std::equal(after.begin() + 7680, after.end(), before.begin() + 7680)) << "user area untouched";
}

TEST_F(Win32Window, AShutdownQueryWhileIdleLetsTheSessionEnd) {
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(SendMessageA(form, WM_QUERYENDSESSION, 0, 0), TRUE);
    EXPECT_TRUE(IsWindowVisible(form)) << "a query alone does not close the window";
    CloseAndExpectExit();
}

TEST_F(Win32Window, AShutdownDuringAnEraseWaitsForItToStopAtThePassBoundary) {
    sim.Set("PAGE_WRITE_US", "4000");
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::vector<uint8_t> before = sim.Eeprom();
    Click(Control(ControlId::butErase));
    ASSERT_TRUE(WaitUntil([&] { return WritingTheBulkAreasFirstPass(); }));
    // Handled between passes: Windows is asked to wait, and the erase stops at the boundary.
    DWORD_PTR answer = 1;
    // The timeout keeps the test from hanging if the window does not answer; answer starts at 1,
    // so a FALSE can only come from the program.
    ASSERT_NE(SendMessageTimeoutA(form, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 30000, &answer), 0);
    EXPECT_EQ(answer, static_cast<DWORD_PTR>(FALSE));
    // No Close is clicked: the program ends by itself once the erase stops.
    EXPECT_EQ(program->WaitForExit(), 0);

    const std::vector<std::string> calls = sim.CallNames();
    const auto writes = std::count(calls.begin(), calls.end(), "GenericVendorWrite 0 162 8 0 7656");
    EXPECT_GE(writes, 1);
    EXPECT_LT(writes, 4) << "the erase went on after the query";
    const std::vector<uint8_t> after = sim.Eeprom();
    EXPECT_TRUE(std::equal(after.begin() + 7680, after.end(), before.begin() + 7680)) << "user area untouched";
}

TEST_F(Win32Window, NoSecondCommandStartsWhileOneRuns) {
    sim.Set("PAGE_WRITE_US", "2000");
    ASSERT_NO_FATAL_FAILURE(Start());
    Click(Control(ControlId::butErase));
    ASSERT_TRUE(WaitUntil([&] { return WritingTheBulkAreasFirstPass(); }));
    // Handled between passes, while the erase runs: neither starts anything.
    Click(Control(ControlId::butErase));
    Click(Control(ControlId::butDump));
    ASSERT_TRUE(WaitUntil([&] { return DeviceMemoEndsWith("Done."); }));
    const std::vector<std::string> lines = DeviceLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Erasing Firmware..."), 1);
    EXPECT_FALSE(IsWindowVisible(Control(ControlId::memoDebug))) << "no dump ran";
    const std::vector<std::string> calls = sim.CallNames();
    // Exactly four bulk writes: the one erase ran all its passes and no second one began.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "GenericVendorWrite 0 162 8 0 7656"), 4);
    CloseAndExpectExit();
}

TEST_F(Win32Window, MnemonicsToggleTheirBoxes) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // Alt+P, Alt+B, Alt+S, Alt+U as the keyboard delivers them: WM_SYSCHAR with the Alt bit.
    const char keys[] = {'p', 'b', 's', 'u'};
    const int expected[] = {BST_CHECKED, BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED};
    for (int box = 0; box < 4; ++box) {
        HWND check = Control(ControlId::PNPCheck + box);
        // In lParam, 1 is the repeat count and bit 29 marks Alt as held. Each key flips its box
        // from the default, so P and S become checked, B and U unchecked.
        PostMessageA(Control(ControlId::DeviceMemo), WM_SYSCHAR, static_cast<WPARAM>(keys[box]), 1 | (1 << 29));
        // EXPECT rather than ASSERT, so a box that does not flip still lets the other keys be
        // tried.
        EXPECT_TRUE(WaitUntil([&] { return SendMessageA(check, BM_GETCHECK, 0, 0) == expected[box]; })) << keys[box];
    }
    CloseAndExpectExit();
}

TEST_F(Win32Window, NoDeviceBoxOffersRetryAndCancelAndCancelEndsWithoutAWindow) {
    sim.Set("DEVICES", "0");
    HWND box = StartAtBox("Vorlix - No Device Found");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(WindowText(GetDlgItem(box, BoxTextId)), "No TARQO USB devices found. Plug one in to erase it.");
    EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr) << "the box has no owner window";
    HWND icon = GetDlgItem(box, BoxIconId);
    // Passes whether the box has no icon control at all or one that holds no icon.
    EXPECT_TRUE(icon == nullptr || SendMessageA(icon, STM_GETICON, 0, 0) == 0) << "the box shows no icon";
    std::vector<std::string> buttons;
    // Buttons are gathered in this id order, so the expected list follows it (IDCANCEL before
    // IDRETRY), not their order on screen.
    for (int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO}) {
        HWND button = GetDlgItem(box, id);
        if (button != nullptr && IsWindowVisible(button))
            buttons.push_back(WindowText(button));
    }
    EXPECT_EQ(buttons, (std::vector<std::string>{"Cancel", "&Retry"}));
    // The main window never appears while the box is open.
    EXPECT_TRUE(program->VisibleWindows(MainWindowClass).empty());

    Click(GetDlgItem(box, IDCANCEL));
    EXPECT_EQ(program->WaitForExit(), 0);
    // Only the one call was made: cancelling the box ends the program without touching the device
    // further.
    EXPECT_EQ(sim.CallNames(), std::vector<std::string>{"ResolveDeviceIndex 4294967293"});
}

TEST_F(Win32Window, RetryAfterPluggingInRescansAndOpensTheWindow) {
    sim.Set("DEVICES", "0");
    sim.Set("DEVICES_AFTER_RESCAN", "1");
    HWND box = StartAtBox("Vorlix - No Device Found");
    ASSERT_NE(box, nullptr);
    Click(GetDlgItem(box, IDRETRY));
    form = program->WaitForWindow(MainWindowClass, MainWindowCaption);
    ASSERT_NE(form, nullptr);
    // PRODUCT is not set in this test, so the found line names the simulated device as it is
    // without settings.
    EXPECT_EQ(DeviceLines()[0], "Found TARQO USB-EE Simulated Device");
    const std::vector<std::string> calls = sim.CallNames();
    // The first 35 calls are read below, so fewer would make the indexing go out of range.
    ASSERT_GE(calls.size(), 35u);
    // Before rescanning, the program closes devices 0 through 31; only the first and last of these
    // closes are checked.
    EXPECT_EQ(calls[1], "DAVLUX_CloseDevice 0");
    EXPECT_EQ(calls[32], "DAVLUX_CloseDevice 31");
    EXPECT_EQ(calls[33], "GetDevices");
    EXPECT_EQ(calls[34], "ResolveDeviceIndex 4294967293");
    CloseAndExpectExit();
}

TEST_F(Win32Window, TooManyDevicesBoxNamesTheCase) {
    sim.Set("DEVICES", "2");
    HWND box = StartAtBox("Vorlix - Too Many Devices");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(WindowText(GetDlgItem(box, BoxTextId)),
              "Too many TARQO USB devices found; this program only erases one at a time.");
    Click(GetDlgItem(box, IDCANCEL));
    EXPECT_EQ(program->WaitForExit(), 0);
}

} // namespace
