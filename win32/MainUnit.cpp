#include "win32/MainUnit.h"

#include "window/CautionText.h"
#include "session/HeldDevice.h"
#include "window/WindowLayout.h"
#include "win32/ControlIds.h"
#include "win32/ProgramResources.h"
#include "win32/TextPane.h"
#include "win32/WindowDpi.h"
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
    window_ = CreateWindowExA(FormExStyle, MainWindowClass, MainWindowCaption, FormStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                              ClientWidth, ClientHeight, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window_ == nullptr)
        return false;
    // The DPI of the monitor the window is on, known once the window is.
    dpi_ = WindowDpi(window_);
    const SIZE frame = FrameSizeForDpi({ScaledForDpi(ClientWidth, dpi_), ScaledForDpi(ClientHeight, dpi_)}, FormStyle,
                                       FormExStyle, dpi_);
    // Centred on the screen's work area, as when first shown.
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const int left = work.left + (work.right - work.left - frame.cx) / 2;
    const int top = work.top + (work.bottom - work.top - frame.cy) / 2;
    SetWindowPos(window_, nullptr, left, top, frame.cx, frame.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TForm1::WindowProc));
    CreateControls();
    LayOut();
    ApplyFontForDpi();
    return true;
}

void TForm1::CreateControls() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    // Made in tab order: the dialog manager moves the focus in the order the controls were made.
    // Each goes to its place at 96 DPI first; LayOut then places them all for the window's DPI.
    const auto make = [&](DWORD exStyle, const char *windowClass, const char *caption, DWORD style, int id,
                          const TPlace &at) {
        return CreateWindowExA(exStyle, windowClass, caption, WS_CHILD | style, at.Left, at.Top, at.Width, at.Height,
                               window_, AsMenu(id), instance, nullptr);
    };
    const TWindowPlaces &places = OpeningPlaces;
    const DWORD paneStyle = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
    // A one-pixel edge and a one-pixel left margin: the longest caution line, with its trailing
    // space, then just fits beside the scroll bar (the edit control wraps at a space that would
    // reach past the edge).
    HWND deviceMemo =
        make(PaneEdge, "EDIT", EditText(CautionText).c_str(), paneStyle, ControlId::DeviceMemo, places.DeviceMemo);
    SendMessageA(deviceMemo, EM_SETLIMITTEXT, 0, 0);

    const DWORD boxStyle = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
    make(0, "BUTTON", "&Plug && Play (CAUTION)", boxStyle, ControlId::PNPCheck, places.PNPCheck);
    make(0, "BUTTON", "&Bulk Area (Recommended)", boxStyle, ControlId::FirmCheck, places.FirmCheck);
    make(0, "BUTTON", "&Serial Number (Not Recommended)", boxStyle, ControlId::SNCheck, places.SNCheck);
    make(0, "BUTTON", "&User Area (Recommended)", boxStyle, ControlId::UserCheck, places.UserCheck);
    SendMessageA(Control(ControlId::FirmCheck), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(Control(ControlId::UserCheck), BM_SETCHECK, BST_CHECKED, 0);

    const DWORD buttonStyle = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    make(0, "BUTTON", "Erase Checked Regions", buttonStyle, ControlId::butErase, places.butErase);
    make(0, "BUTTON", "Close", buttonStyle, ControlId::butClose, places.butClose);

    const TPlace &debug = places.memoDebug;
    memoDebug = TTextPane::Create(window_, ControlId::memoDebug,
                                  RECT{debug.Left, debug.Top, debug.Left + debug.Width, debug.Top + debug.Height},
                                  PaneEdge, WS_TABSTOP);

    // Placed by the window like the other controls; nothing ever writes to it.
    make(0, STATUSCLASSNAMEA, "", WS_VISIBLE | SBARS_SIZEGRIP | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER,
         ControlId::StatusBar1, places.StatusBar1);

    make(0, "BUTTON", "Display contents of EEPROM", buttonStyle, ControlId::butDump, places.butDump);
}

void TForm1::SetDeviceMemoMargins() {
    SendMessageA(Control(ControlId::DeviceMemo), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(1, 0));
}

void TForm1::SetFont(HFONT font) {
    HFONT previous = font_;
    font_ = font;
    for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    // A new font gives an edit control the font's own margins.
    SetDeviceMemoMargins();
    if (previous != nullptr)
        DeleteObject(previous);
}

void TForm1::ApplyFontForDpi() {
    // At 96 DPI the layout's font, which the layout was made for. At any other, that font's
    // height scaled; but a face's widths do not scale exactly with its height, so it is made a
    // pixel smaller at a time until every caption and caution line fits its control.
    constexpr int smallest = -8;
    for (int smaller = 0;; ++smaller) {
        SetFont(CreateWindowFont(dpi_, smaller));
        if (dpi_ == USER_DEFAULT_SCREEN_DPI || ScaledForDpi(WindowFontHeight, dpi_) + smaller >= smallest || TextsFit())
            return;
    }
}

bool TForm1::TextsFit() const {
    for (int id : {ControlId::PNPCheck, ControlId::FirmCheck, ControlId::SNCheck, ControlId::UserCheck,
                   ControlId::butErase, ControlId::butClose, ControlId::butDump}) {
        SIZE ideal{};
        RECT place{};
        GetClientRect(Control(id), &place);
        // The size the caption needs, as the button itself reckons it (Common Controls 6).
        if (SendMessageA(Control(id), BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)) && ideal.cx > place.right)
            return false;
    }
    // Each caution line with its trailing space within DeviceMemo's text area, as the edit
    // control wraps a line whose space would reach past the edge.
    HWND memo = Control(ControlId::DeviceMemo);
    RECT area{};
    SendMessageA(memo, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    HDC dc = GetDC(memo);
    HGDIOBJ previous = SelectObject(dc, font_);
    bool fit = true;
    const std::string caution = CautionText;
    for (std::size_t start = 0; start < caution.size() && fit;) {
        std::size_t end = caution.find('\n', start);
        if (end == std::string::npos)
            end = caution.size();
        SIZE extent{};
        GetTextExtentPoint32A(dc, caution.data() + start, static_cast<int>(end - start), &extent);
        fit = extent.cx <= area.right - area.left;
        start = end + 1;
    }
    SelectObject(dc, previous);
    ReleaseDC(memo, dc);
    return fit;
}

void TForm1::LayOut() {
    RECT client{};
    GetClientRect(window_, &client);
    // The 96-DPI layout scaled to the window's DPI is the layout at the scaled opening size.
    const TWindowPlaces places = PlacesAt(ScaledForDpi(OpeningPlaces, dpi_), ScaledForDpi(ClientWidth, dpi_),
                                          ScaledForDpi(ClientHeight, dpi_), client.right, client.bottom);
    const auto place = [this](int id, const TPlace &at) {
        SetWindowPos(Control(id), nullptr, at.Left, at.Top, at.Width, at.Height, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    place(ControlId::DeviceMemo, places.DeviceMemo);
    place(ControlId::PNPCheck, places.PNPCheck);
    place(ControlId::FirmCheck, places.FirmCheck);
    place(ControlId::SNCheck, places.SNCheck);
    place(ControlId::UserCheck, places.UserCheck);
    place(ControlId::butErase, places.butErase);
    place(ControlId::butClose, places.butClose);
    place(ControlId::memoDebug, places.memoDebug);
    place(ControlId::StatusBar1, places.StatusBar1);
    place(ControlId::butDump, places.butDump);
}

void TForm1::ChangeDpi(int dpi, const RECT &suggested) {
    dpi_ = dpi;
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // Also where the suggested frame leaves the client area as large as it was.
    LayOut();
    ApplyFontForDpi();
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
            case ControlId::butErase:
                butEraseClick();
                return 0;
            case ControlId::butDump:
                butDumpClick();
                return 0;
            case ControlId::butClose:
                butCloseClick();
                return 0;
            default:
                break;
            }
        }
        break;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED)
            LayOut();
        return 0;
    case WM_DPICHANGED:
        // Moved to a monitor of another DPI, or the monitor's DPI changed: the frame Windows
        // suggests, and the layout and font for the new DPI.
        ChangeDpi(HIWORD(wParam), *reinterpret_cast<const RECT *>(lParam));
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
    case TRegionBox::PlugAndPlay:
        id = ControlId::PNPCheck;
        break;
    case TRegionBox::Bulk:
        id = ControlId::FirmCheck;
        break;
    case TRegionBox::Serial:
        id = ControlId::SNCheck;
        break;
    case TRegionBox::User:
        id = ControlId::UserCheck;
        break;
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
