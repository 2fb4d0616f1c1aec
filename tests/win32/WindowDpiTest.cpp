// The real vorlix.exe on a display of VORLIX_TEST_DPI pixels per inch (the Wine prefix's
// LogPixels, set by WindowDpiTest.sh): the client area, every control's place and size, and the
// font scaled from the 96-DPI layout; no caption or caution line cut; and a change of DPI
// (WM_DPICHANGED) taking the suggested frame and laying the window out again.

#include "tests/support/SimulatedDevice.h"
#include "tests/win32/DrivenProgram.h"
#include "win32/ControlIds.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// This program measures in physical pixels, as the window lays itself out: it is DPI aware
// itself, so that Windows reports the window's rectangles unscaled.
const bool DpiAware = [] {
    using SetContextEntry = BOOL(WINAPI *)(HANDLE);
    const auto setContext = reinterpret_cast<SetContextEntry>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("user32.dll"), "SetProcessDpiAwarenessContext")));
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    if (setContext != nullptr && setContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4))))
        return true;
    return SetProcessDPIAware() != FALSE;
}();

int TestDpi() {
    const char *dpi = std::getenv("VORLIX_TEST_DPI");
    return dpi != nullptr ? std::atoi(dpi) : USER_DEFAULT_SCREEN_DPI;
}

int Scaled(int length, int dpi) { return MulDiv(length, dpi, 96); }

// A control's place at 96 DPI, as left, top, width and height.
struct TControlPlace {
    int Id;
    const char *Name;
    int Left;
    int Top;
    int Width;
    int Height;
};

// The window's layout at 96 DPI and its opening size, 427 x 315.
const TControlPlace Layout96[] = {
    {ControlId::DeviceMemo, "DeviceMemo", 0, 0, 185, 296},  {ControlId::PNPCheck, "PNPCheck", 192, 8, 185, 17},
    {ControlId::FirmCheck, "FirmCheck", 192, 32, 185, 17},  {ControlId::SNCheck, "SNCheck", 192, 56, 185, 17},
    {ControlId::UserCheck, "UserCheck", 192, 80, 185, 17},  {ControlId::butErase, "butErase", 192, 104, 137, 25},
    {ControlId::butClose, "butClose", 192, 272, 73, 25},    {ControlId::memoDebug, "memoDebug", 192, 136, 226, 131},
    {ControlId::StatusBar1, "StatusBar1", 0, 296, 427, 19}, {ControlId::butDump, "butDump", 272, 272, 153, 25},
};

// Sends message with lParam pointing to a copy of value in the window's own process, and reads
// the copy back: a pointer of this process would mean nothing there.
template <typename Value> LRESULT SendWithValue(HWND window, UINT message, WPARAM wParam, Value &value) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (process == nullptr)
        return 0;
    void *remote = VirtualAllocEx(process, nullptr, sizeof value, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    LRESULT result = 0;
    if (remote != nullptr && WriteProcessMemory(process, remote, &value, sizeof value, nullptr)) {
        result = SendMessageA(window, message, wParam, reinterpret_cast<LPARAM>(remote));
        ReadProcessMemory(process, remote, &value, sizeof value, nullptr);
    }
    if (remote != nullptr)
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return result;
}

class WindowAtDpi : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(DpiAware);
        sim.Set("PRODUCT", "TARQO EE-8K");
        sim.Set("SERIAL", "0123456789ABCDEF");
        sim.Set("MODE", "C2");
        program = std::make_unique<TDrivenProgram>(VORLIX_PROGRAM, std::vector<std::string>{"debug"});
        ASSERT_TRUE(program->Started()) << VORLIX_PROGRAM;
        form = program->WaitForWindow(MainWindowClass, MainWindowCaption);
        ASSERT_NE(form, nullptr) << "no window";
    }
    void TearDown() override {
        if (form != nullptr && IsWindow(form)) {
            Click(GetDlgItem(form, ControlId::butClose));
            EXPECT_EQ(program->WaitForExit(), 0);
        }
    }
    HWND Control(int id) const { return GetDlgItem(form, id); }

    // The client area and every control at the opening size, scaled to dpi.
    void ExpectLayoutAt(int dpi) const {
        SCOPED_TRACE("at " + std::to_string(dpi) + " DPI");
        RECT client{};
        GetClientRect(form, &client);
        EXPECT_EQ(client.right, Scaled(427, dpi));
        EXPECT_EQ(client.bottom, Scaled(315, dpi));
        for (const TControlPlace &c : Layout96) {
            SCOPED_TRACE(c.Name);
            const RECT place = PlaceIn(form, Control(c.Id));
            EXPECT_EQ(place.left, Scaled(c.Left, dpi));
            EXPECT_EQ(place.top, Scaled(c.Top, dpi));
            EXPECT_EQ(place.right - place.left, Scaled(c.Width, dpi));
            EXPECT_EQ(place.bottom - place.top, Scaled(c.Height, dpi));
        }
    }

    // The pixel distance between two rows of DeviceMemo: its font's line height.
    int DeviceRowPitch() const {
        HWND memo = Control(ControlId::DeviceMemo);
        const LRESULT secondRow = SendMessageA(memo, EM_LINEINDEX, 1, 0);
        const LRESULT first = SendMessageA(memo, EM_POSFROMCHAR, 0, 0);
        const LRESULT second = SendMessageA(memo, EM_POSFROMCHAR, static_cast<WPARAM>(secondRow), 0);
        return static_cast<short>(HIWORD(second)) - static_cast<short>(HIWORD(first));
    }

    // Each line of DeviceMemo on a row of its own, ending within the text's area.
    void ExpectDeviceLinesUncut() const {
        HWND memo = Control(ControlId::DeviceMemo);
        const std::string text = WindowText(memo);
        // Windows copies EM_GETRECT's rectangle across processes itself.
        RECT area{};
        SendMessageA(memo, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
        ASSERT_GT(area.right, area.left);
        std::size_t start = 0;
        LRESULT previousRow = -1;
        for (int line = 0; start < text.size(); ++line) {
            std::size_t end = text.find("\r\n", start);
            if (end == std::string::npos)
                end = text.size();
            const std::string shown = text.substr(start, end - start);
            SCOPED_TRACE(shown);
            const LRESULT row = SendMessageA(memo, EM_LINEFROMCHAR, start, 0);
            EXPECT_EQ(row, previousRow + 1) << "line " << line << " wrapped";
            previousRow = row;
            // Where the line's last character ends: its right neighbour's start, or for a trailing
            // space (which may hang past the edge) the character before it.
            std::size_t last = end;
            while (last > start && text[last - 1] == ' ')
                --last;
            if (last > start) {
                const LRESULT after = SendMessageA(memo, EM_POSFROMCHAR, last, 0);
                const int right = static_cast<short>(LOWORD(after));
                if (SendMessageA(memo, EM_LINEFROMCHAR, last, 0) == row) {
                    EXPECT_LE(right, area.right) << "the text reaches past the edge";
                }
            }
            start = end + 2;
        }
    }

    // The size each button's caption needs in its font (Common Controls 6: BCM_GETIDEALSIZE)
    // within its place.
    void ExpectCaptionsUncut() const {
        for (int id : {ControlId::PNPCheck, ControlId::FirmCheck, ControlId::SNCheck, ControlId::UserCheck,
                       ControlId::butErase, ControlId::butClose, ControlId::butDump}) {
            HWND button = Control(id);
            SCOPED_TRACE(WindowText(button));
            SIZE ideal{};
            ASSERT_TRUE(SendWithValue(button, BCM_GETIDEALSIZE, 0, ideal)) << "no Common Controls 6 button";
            const RECT place = PlaceIn(form, button);
            EXPECT_LE(ideal.cx, place.right - place.left);
            EXPECT_LE(ideal.cy, place.bottom - place.top);
        }
    }

    TSimulatedDevice sim;
    std::unique_ptr<TDrivenProgram> program;
    HWND form = nullptr;
};

TEST(DisplayDpi, IsTheOneSet) {
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), TestDpi());
    ReleaseDC(nullptr, screen);
}

TEST_F(WindowAtDpi, ClientAreaAndEveryControlAreScaled) { ExpectLayoutAt(TestDpi()); }

TEST_F(WindowAtDpi, NoCaptionAndNoCautionLineIsCut) {
    ExpectDeviceLinesUncut();
    ExpectCaptionsUncut();
}

TEST_F(WindowAtDpi, ADpiChangeTakesTheSuggestedFrameAndLaysTheWindowOutAgain) {
    const int dpi = TestDpi();
    const int newDpi = dpi == 192 ? 120 : 192;
    const int pitch = DeviceRowPitch();
    // The frame as Windows would suggest it: the same borders around the new client size.
    RECT frame{};
    RECT client{};
    GetWindowRect(form, &frame);
    GetClientRect(form, &client);
    RECT suggested{frame.left + 10, frame.top + 20,
                   frame.left + 10 + (frame.right - frame.left) - client.right + Scaled(427, newDpi),
                   frame.top + 20 + (frame.bottom - frame.top) - client.bottom + Scaled(315, newDpi)};
    SendWithValue(form, WM_DPICHANGED, MAKEWPARAM(newDpi, newDpi), suggested);
    RECT moved{};
    GetWindowRect(form, &moved);
    EXPECT_EQ(moved.left, suggested.left);
    EXPECT_EQ(moved.top, suggested.top);
    EXPECT_EQ(moved.right - moved.left, suggested.right - suggested.left);
    EXPECT_EQ(moved.bottom - moved.top, suggested.bottom - suggested.top);
    ExpectLayoutAt(newDpi);
    // The font follows the DPI: the rows grow or shrink with it.
    if (newDpi > dpi) {
        EXPECT_GT(DeviceRowPitch(), pitch);
    } else {
        EXPECT_LT(DeviceRowPitch(), pitch);
    }
    // The texts are not measured here: the parts the system draws (the check boxes' squares,
    // the scroll bars) keep the display's DPI, which a sent WM_DPICHANGED does not change.
}

} // namespace
