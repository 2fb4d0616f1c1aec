#include "win32/MainUnit.h"

#include "window/CautionText.h"
#include "session/HeldDevice.h"
#include "window/WindowLayout.h"
#include "win32/ControlIds.h"
#include "win32/ProgramResources.h"
#include "win32/TextPane.h"
#include "win32/WindowFont.h"

#include <commctrl.h>

namespace {

constexpr DWORD FormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
// WS_EX_CONTROLPARENT lets the dialog manager move the focus through the controls.
constexpr DWORD FormExStyle = WS_EX_CONTROLPARENT;
constexpr DWORD PaneEdge = WS_EX_STATICEDGE;

// The edit control separates lines by "\r\n".
std::string EditText(const std::string &text) {
    std::string converted;
    for (char c : text) {
        if (c == '\n')
            converted += '\r';
        converted += c;
    }
    return converted;
}

std::string WindowText(HWND window) {
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

HMENU AsMenu(int id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

HICON ProgramIcon(int size) {
    HANDLE icon = LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(VORLIX_ICON_ID), IMAGE_ICON, size, size,
                             LR_DEFAULTCOLOR | LR_SHARED);
    return icon != nullptr ? static_cast<HICON>(icon) : LoadIcon(nullptr, IDI_APPLICATION);
}

void RegisterFormClass() {
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // The program's own icon, in the sizes of the caption and the taskbar; the system's
    // application icon where the program carries none.
    windowClass.hIcon = ProgramIcon(GetSystemMetrics(SM_CXICON));
    windowClass.hIconSm = ProgramIcon(GetSystemMetrics(SM_CXSMICON));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = MainWindowClass;
    RegisterClassExA(&windowClass);
    registered = true;
}

} // namespace

TForm1::TForm1(const TVendorLibrary &library, TDeviceData &deviceData, bool debugMode)
    : device_(library, deviceData), debugMode_(debugMode) {}

TForm1::~TForm1() {
    if (window_ != nullptr)
        DestroyWindow(window_);
    if (font_ != nullptr)
        DeleteObject(font_);
}

bool TForm1::Create() {
    RegisterFormClass();
    RECT frame{0, 0, ClientWidth, ClientHeight};
    AdjustWindowRectEx(&frame, FormStyle, FALSE, FormExStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // Centred on the screen's work area, as when first shown.
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const int left = work.left + (work.right - work.left - width) / 2;
    const int top = work.top + (work.bottom - work.top - height) / 2;
    window_ = CreateWindowExA(FormExStyle, MainWindowClass, MainWindowCaption, FormStyle, left, top, width, height,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window_ == nullptr)
        return false;
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TForm1::WindowProc));
    CreateControls();
    RECT client{};
    GetClientRect(window_, &client);
    PlaceAnchoredControls(client.right, client.bottom);
    return true;
}

void TForm1::CreateControls() {
    font_ = CreateWindowFont();
    HINSTANCE instance = GetModuleHandleA(nullptr);
    // Made in tab order: the dialog manager moves the focus in the order the controls were made.
    const auto make = [&](DWORD exStyle, const char *windowClass, const char *caption, DWORD style, int id, int x,
                          int y, int w, int h) {
        HWND control = CreateWindowExA(exStyle, windowClass, caption, WS_CHILD | style, x, y, w, h, window_,
                                       AsMenu(id), instance, nullptr);
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        return control;
    };
    const DWORD paneStyle = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
    // A one-pixel edge and a one-pixel left margin: the longest caution line, with its trailing
    // space, then just fits beside the scroll bar (the edit control wraps at a space that would
    // reach past the edge).
    HWND deviceMemo = make(PaneEdge, "EDIT", EditText(CautionText).c_str(), paneStyle, ControlId::DeviceMemo, 0, 0,
                           185, 296);
    SendMessageA(deviceMemo, EM_SETLIMITTEXT, 0, 0);
    SendMessageA(deviceMemo, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(1, 0));

    const DWORD boxStyle = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
    make(0, "BUTTON", "&Plug && Play (CAUTION)", boxStyle, ControlId::PNPCheck, 192, 8, 185, 17);
    make(0, "BUTTON", "&Bulk Area (Recommended)", boxStyle, ControlId::FirmCheck, 192, 32, 185, 17);
    make(0, "BUTTON", "&Serial Number (Not Recommended)", boxStyle, ControlId::SNCheck, 192, 56, 185, 17);
    make(0, "BUTTON", "&User Area (Recommended)", boxStyle, ControlId::UserCheck, 192, 80, 185, 17);
    SendMessageA(Control(ControlId::FirmCheck), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(Control(ControlId::UserCheck), BM_SETCHECK, BST_CHECKED, 0);

    const DWORD buttonStyle = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    make(0, "BUTTON", "Erase Checked Regions", buttonStyle, ControlId::butErase, 192, 104, 137, 25);
    make(0, "BUTTON", "Close", buttonStyle, ControlId::butClose, 192, 272, 73, 25);

    memoDebug =
        TTextPane::Create(window_, ControlId::memoDebug, RECT{192, 136, 192 + 226, 136 + 131}, PaneEdge, WS_TABSTOP);
    SendMessageA(memoDebug->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);

    // Placed by the window like the other controls; nothing ever writes to it.
    make(0, STATUSCLASSNAMEA, "", WS_VISIBLE | SBARS_SIZEGRIP | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER,
         ControlId::StatusBar1, 0, 296, 427, StatusBarHeight);

    make(0, "BUTTON", "Display contents of EEPROM", buttonStyle, ControlId::butDump, 272, 272, 153, 25);
}

void TForm1::PlaceAnchoredControls(int w, int h) {
    const TAnchoredPlaces places = AnchoredPlaces(w, h);
    const auto place = [this](int id, const TPlace &at) {
        SetWindowPos(Control(id), nullptr, at.Left, at.Top, at.Width, at.Height, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    place(ControlId::DeviceMemo, places.DeviceMemo);
    place(ControlId::StatusBar1, places.StatusBar1);
    place(ControlId::butClose, places.butClose);
    place(ControlId::butDump, places.butDump);
    place(ControlId::memoDebug, places.memoDebug);
}

bool TForm1::FormCreate() {
    const auto askRetry = [](const TDetectionMessage &message) {
        // The system's box with no owner window and no icon.
        return MessageBoxA(nullptr, message.Text.c_str(), message.Caption.c_str(), MB_RETRYCANCEL) == IDRETRY;
    };
    return OpenHeldDevice(*this, device_, askRetry, debugMode_);
}

void TForm1::Show() {
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
    SetForegroundWindow(window_);
    SetFocus(Control(ControlId::DeviceMemo));
}

void TForm1::Dispatch(MSG &message) {
    const bool forForm = window_ != nullptr && (message.hwnd == window_ || IsChild(window_, message.hwnd));
    if (forForm && message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
        // Esc presses Close wherever the focus is, the panes included.
        SendMessageA(Control(ControlId::butClose), BM_CLICK, 0, 0);
        return;
    }
    if (forForm && IsDialogMessageA(window_, &message))
        return;
    TranslateMessage(&message);
    DispatchMessageA(&message);
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto *form = reinterpret_cast<TForm1 *>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (form == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    return form->Handle(message, wParam, lParam);
}

LRESULT TForm1::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            switch (LOWORD(wParam)) {
            case ControlId::butErase: butEraseClick(); return 0;
            case ControlId::butDump: butDumpClick(); return 0;
            case ControlId::butClose: butCloseClick(); return 0;
            default: break;
            }
        }
        break;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED)
            PlaceAnchoredControls(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_ACTIVATE:
        // Keeps the focus on the control that had it when the window is activated again.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus != nullptr && IsChild(window_, focus))
                focused_ = focus;
        } else if (focused_ != nullptr && IsWindow(focused_)) {
            SetFocus(focused_);
            return 0;
        }
        break;
    case WM_CLOSE:
        Close();
        return 0;
    case WM_QUERYENDSESSION:
        // Idle, the session may end at once. During a command Windows is asked to wait, with the
        // reason shown on its shutdown screen; the command stops at its next pass boundary as
        // for Close, and the window then closes, which lets the shutdown go on.
        if (!commands_.Busy())
            return TRUE;
        ShutdownBlockReasonCreate(window_, L"An erase is under way; it stops at the next pass boundary.");
        Close();
        return FALSE;
    case WM_ENDSESSION:
        if (wParam != FALSE)
            Close();
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        window_ = nullptr;
        memoDebug = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProcA(window_, message, wParam, lParam);
}

template <typename Command> void TForm1::RunCommand(Command command) {
    if (commands_.Run(command)) {
        ShutdownBlockReasonDestroy(window_);
        DestroyWindow(window_);
    }
}

void TForm1::butEraseClick() {
    RunCommand([this] { device_.Erase(*this); });
}

void TForm1::butDumpClick() {
    RunCommand([this] { device_.Dump(*this); });
}

void TForm1::butCloseClick() { Close(); }

void TForm1::Close() {
    // Otherwise the running command stops at its next pass boundary and closes the window then.
    if (commands_.RequestClose())
        DestroyWindow(window_);
}

bool TForm1::DeviceLineRange(int n, DWORD &start, DWORD &end) const {
    const std::string text = WindowText(Control(ControlId::DeviceMemo));
    std::size_t lineStart = 0;
    for (int line = 0; line < n; ++line) {
        const std::size_t lineBreak = text.find("\r\n", lineStart);
        if (lineBreak == std::string::npos)
            return false;
        lineStart = lineBreak + 2;
    }
    const std::size_t lineBreak = text.find("\r\n", lineStart);
    start = static_cast<DWORD>(lineStart);
    end = static_cast<DWORD>(lineBreak == std::string::npos ? text.size() : lineBreak);
    return true;
}

void TForm1::ReplaceDeviceText(DWORD start, DWORD end, const std::string &text) {
    HWND pane = Control(ControlId::DeviceMemo);
    SendMessageA(pane, EM_SETSEL, start, end);
    SendMessageA(pane, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

void TForm1::AppendDeviceLine(const std::string &line) {
    // A new paragraph after the last, as the Qt pane appends it.
    const DWORD length = static_cast<DWORD>(GetWindowTextLengthA(Control(ControlId::DeviceMemo)));
    ReplaceDeviceText(length, length, length > 0 ? "\r\n" + line : line);
}

void TForm1::InsertDeviceLine(int n, const std::string &line) {
    DWORD start = 0;
    DWORD end = 0;
    if (!DeviceLineRange(n, start, end)) {
        AppendDeviceLine(line);
        return;
    }
    ReplaceDeviceText(start, start, line + "\r\n");
}

void TForm1::ReplaceDeviceLine(int n, const std::string &line) {
    DWORD start = 0;
    DWORD end = 0;
    if (DeviceLineRange(n, start, end))
        ReplaceDeviceText(start, end, line);
}

void TForm1::AppendDebugLine(const std::string &line) { memoDebug->AppendLine(line); }

void TForm1::ClearDebug() { memoDebug->Clear(); }

// Whether memoDebug is shown within the window, even before the window itself is.
bool TForm1::DebugVisible() const { return (GetWindowLongPtrA(memoDebug->Handle(), GWL_STYLE) & WS_VISIBLE) != 0; }

void TForm1::ShowDebug() { ShowWindow(memoDebug->Handle(), SW_SHOWNA); }

bool TForm1::IsChecked(TRegionBox box) const {
    int id = ControlId::PNPCheck;
    switch (box) {
    case TRegionBox::PlugAndPlay: id = ControlId::PNPCheck; break;
    case TRegionBox::Bulk: id = ControlId::FirmCheck; break;
    case TRegionBox::Serial: id = ControlId::SNCheck; break;
    case TRegionBox::User: id = ControlId::UserCheck; break;
    }
    return SendMessageA(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TForm1::ProcessPendingEvents() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Left for the program's message loop, which ends on it.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        Dispatch(message);
    }
}
