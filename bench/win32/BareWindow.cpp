// A bare Win32 window with the Windows window's controls at their places, the same font and
// caution text, and nothing behind them: no library, no device, no commands. The start-up
// benchmark's yardstick for vorlix.exe.

#include "window/CautionText.h"
#include "window/WindowLayout.h"
#include "win32/ControlIds.h"
#include "win32/WindowFont.h"

#include <windows.h>

#include <commctrl.h>

#include <string>

namespace {

// Only WM_DESTROY is handled. Posting the quit ends the message loop, so closing the window, for
// instance by WM_CLOSE through DefWindowProcA, ends the program.
LRESULT CALLBACK BareProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Multiline EDIT controls break lines only at CR LF, so each newline gets a carriage return before
// it.
std::string EditText(const std::string &text) {
    std::string converted;
    for (char c : text) {
        if (c == '\n')
            converted += '\r';
        converted += c;
    }
    return converted;
}

} // namespace

int main() {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    // This registers the status bar class, which must happen before the status bar is created.
    controls.dwICC = ICC_BAR_CLASSES;
    InitCommonControlsEx(&controls);

    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = BareProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    // System colour brushes are given as the colour index plus one.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = "TBareForm";
    RegisterClassExA(&windowClass);

    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    RECT frame{0, 0, ClientWidth, ClientHeight};
    // Grows the rectangle by the frame and caption so that the client area, not the whole window,
    // is ClientWidth by ClientHeight.
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_CONTROLPARENT);
    HWND window =
        CreateWindowExA(WS_EX_CONTROLPARENT, "TBareForm", MainWindowCaption, style, CW_USEDEFAULT, CW_USEDEFAULT,
                        frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    // One font at the default 96 DPI serves every control; it is deleted only after the loop ends,
    // while no control draws with it any more.
    HFONT font = CreateWindowFont(USER_DEFAULT_SCREEN_DPI);
    const auto make = [&](DWORD exStyle, const char *kind, const char *caption, DWORD controlStyle, const TPlace &at) {
        // No control gets an id and no handle is kept; the controls are only drawn, never
        // addressed.
        HWND control = CreateWindowExA(exStyle, kind, caption, WS_CHILD | WS_VISIBLE | controlStyle, at.Left, at.Top,
                                       at.Width, at.Height, window, nullptr, instance, nullptr);
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    };
    const DWORD pane = WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
    const TWindowPlaces &places = OpeningPlaces;
    // The temporary string lives until the end of the whole call, so its c_str stays valid while
    // the edit control takes the text.
    make(WS_EX_STATICEDGE, "EDIT", EditText(CautionText).c_str(), pane, places.DeviceMemo);
    const DWORD box = WS_TABSTOP | BS_AUTOCHECKBOX;
    make(0, "BUTTON", "&Plug && Play (CAUTION)", box, places.PNPCheck);
    make(0, "BUTTON", "&Bulk Area (Recommended)", box, places.FirmCheck);
    make(0, "BUTTON", "&Serial Number (Not Recommended)", box, places.SNCheck);
    make(0, "BUTTON", "&User Area (Recommended)", box, places.UserCheck);
    const DWORD button = WS_TABSTOP | BS_PUSHBUTTON;
    make(0, "BUTTON", "Erase Checked Regions", button, places.butErase);
    make(0, "BUTTON", "Close", button, places.butClose);
    // CCS_NORESIZE and CCS_NOPARENTALIGN keep the status bar at its given place instead of docking
    // it to the window's bottom.
    make(0, STATUSCLASSNAMEA, "", SBARS_SIZEGRIP | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, places.StatusBar1);
    make(0, "BUTTON", "Display contents of EEPROM", button, places.butDump);

    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    MSG message;
    // GetMessageA returns -1 on error and 0 on WM_QUIT; testing > 0 leaves the loop on both.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    DeleteObject(font);
    return 0;
}
