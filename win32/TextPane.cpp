/*
 * Implements a read-only text pane as its own window class. Create makes the window, stores the
 * TTextPane in GWLP_USERDATA and switches the window procedure to WindowProc, which passes
 * messages to Handle until WM_NCDESTROY deletes the object. The text lives in text_ with "\r\n"
 * between lines, and lineStarts_ marks where each line begins. rows_ holds the wrapped rows as
 * offsets into text_: LayOutAll rebuilds it when the font, the size or the whole text changes, and
 * AppendLine extends it by one line. topRow_ is the first row in view; ScrollTo clamps it and the
 * scroll bar mirrors it, while allSelected_ is the only selection there is.
 */
#include "win32/TextPane.h"

#include <algorithm>
#include <cstring>

namespace {

// Blank space between the border and the text, as an edit control leaves it.
constexpr int Margin = 2;
// Rows scrolled for each WHEEL_DELTA of wheel rotation.
constexpr int WheelRows = 3;

// Registers the class once per process, guarded by the static flag.
void RegisterPaneClass() {
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    // No pane object exists during CreateWindowExA, so creation messages go to DefWindowProcA;
    // Create swaps in WindowProc afterwards.
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    windowClass.lpszClassName = TTextPane::ClassName();
    RegisterClassExA(&windowClass);
    registered = true;
}

// The text with its lines joined by "\r\n", whether it separated them so or by "\n" alone.
std::string Normalised(const std::string &text) {
    std::string joined;
    joined.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The '\r' of a pair is dropped so that the following '\n' writes the pair exactly once.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (text[i] == '\n')
            joined += "\r\n";
        else
            joined += text[i];
    }
    return joined;
}

} // namespace

// Returns nullptr when the window cannot be made. The window owns the pane, which is deleted on
// WM_NCDESTROY; WS_VSCROLL is always added to the given style.
TTextPane *TTextPane::Create(HWND parent, int id, const RECT &place, DWORD exStyle, DWORD style) {
    RegisterPaneClass();
    HWND window =
        CreateWindowExA(exStyle, ClassName(), "", style | WS_CHILD | WS_VSCROLL, place.left, place.top,
                        place.right - place.left, place.bottom - place.top, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
    if (window == nullptr)
        return nullptr;
    auto *pane = new TTextPane(window);
    // The pointer is stored before the procedure is switched, so WindowProc finds the pane on its
    // first message.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pane));
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TTextPane::WindowProc));
    // With rows_ still empty, this sets a scroll range of 0..0.
    pane->UpdateScrollBar();
    return pane;
}

LRESULT CALLBACK TTextPane::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto *pane = reinterpret_cast<TTextPane *>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (pane == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    // WM_NCDESTROY is the window's last message; clearing the pointer first sends anything later
    // straight to DefWindowProcA.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        delete pane;
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return pane->Handle(message, wParam, lParam);
}

LRESULT TTextPane::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // wParam is the buffer size including the terminator. Example: text "abcdef" with wParam 4
    // copies "abc", writes '\0' after it and returns 3.
    case WM_GETTEXT: {
        if (wParam == 0)
            return 0;
        const std::size_t copied = std::min<std::size_t>(text_.size(), wParam - 1);
        char *buffer = reinterpret_cast<char *>(lParam);
        std::memcpy(buffer, text_.data(), copied);
        buffer[copied] = '\0';
        return static_cast<LRESULT>(copied);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(text_.size());
    // A null text pointer clears the pane.
    case WM_SETTEXT:
        SetText(lParam != 0 ? reinterpret_cast<const char *>(lParam) : "");
        return TRUE;
    // Counts wrapped rows, not lines, and reports at least 1 when the pane is empty, as an edit
    // control does.
    case EM_GETLINECOUNT:
        return static_cast<LRESULT>(std::max<std::size_t>(rows_.size(), 1));
    case WM_SETFONT:
        SetFont(reinterpret_cast<HFONT>(wParam));
        // A nonzero LOWORD of lParam is the redraw flag.
        if (LOWORD(lParam) != 0)
            InvalidateRect(window_, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font_);
    case WM_SIZE:
        LayOutAll();
        return 0;
    // Paint fills the whole client area itself, so the default erase is skipped.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_VSCROLL: {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        // Read first because thumb dragging needs nTrackPos.
        GetScrollInfo(window_, SB_VERT, &info);
        switch (LOWORD(wParam)) {
        case SB_LINEUP:
            ScrollTo(topRow_ - 1);
            break;
        case SB_LINEDOWN:
            ScrollTo(topRow_ + 1);
            break;
        case SB_PAGEUP:
            ScrollTo(topRow_ - VisibleRows());
            break;
        case SB_PAGEDOWN:
            ScrollTo(topRow_ + VisibleRows());
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            // nTrackPos is the thumb's full 32-bit position, which the 16-bit position in wParam
            // cannot always hold.
            ScrollTo(info.nTrackPos);
            break;
        case SB_TOP:
            ScrollTo(0);
            break;
        case SB_BOTTOM:
            ScrollToEnd();
            break;
        default:
            break;
        }
        return 0;
    }
    case WM_MOUSEWHEEL:
        // One notch forward (delta 120) gives 120 * 3 / 120 = 3, so the view moves up 3 rows; a
        // negative delta moves it down.
        ScrollTo(topRow_ - GET_WHEEL_DELTA_WPARAM(wParam) * WheelRows / WHEEL_DELTA);
        return 0;
    // A click only takes focus and drops a select-all; the pane places no caret.
    case WM_LBUTTONDOWN:
        SetFocus(window_);
        if (allSelected_) {
            allSelected_ = false;
            InvalidateRect(window_, nullptr, FALSE);
        }
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        focused_ = message == WM_SETFOCUS;
        InvalidateRect(window_, nullptr, FALSE);
        return 0;
    // Arrow keys and characters come to the pane; Tab is not asked for, so the dialog navigation
    // still moves the focus away.
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
        OnKey(wParam);
        return 0;
    case WM_CHAR:
        // Read-only: typed characters change nothing.
        return 0;
    case WM_COPY:
        CopyToClipboard();
        return 0;
    default:
        return DefWindowProcA(window_, message, wParam, lParam);
    }
}

// The high bit of GetKeyState says Ctrl was down when the key message was made. Home and End
// scroll only with Ctrl, and Ctrl+Insert copies just as Ctrl+C does.
void TTextPane::OnKey(WPARAM key) {
    const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    switch (key) {
    case VK_UP:
        ScrollTo(topRow_ - 1);
        break;
    case VK_DOWN:
        ScrollTo(topRow_ + 1);
        break;
    case VK_PRIOR:
        ScrollTo(topRow_ - VisibleRows());
        break;
    case VK_NEXT:
        ScrollTo(topRow_ + VisibleRows());
        break;
    case VK_HOME:
        if (control)
            ScrollTo(0);
        break;
    case VK_END:
        if (control)
            ScrollToEnd();
        break;
    case 'A':
        if (control) {
            allSelected_ = true;
            InvalidateRect(window_, nullptr, FALSE);
        }
        break;
    case 'C':
    case VK_INSERT:
        if (control)
            CopyToClipboard();
        break;
    default:
        break;
    }
}

// Measures characters 0 to 255 and the row height with the same font Paint draws with (SYSTEM_FONT
// when null), then rewraps everything.
void TTextPane::SetFont(HFONT font) {
    font_ = font;
    HDC dc = GetDC(window_);
    HGDIOBJ previous = SelectObject(dc, font_ != nullptr ? font_ : GetStockObject(SYSTEM_FONT));
    GetCharWidth32A(dc, 0, 255, charWidths_);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    // Kept at least 1 because VisibleRows and Paint divide by it.
    rowHeight_ = std::max(1, static_cast<int>(metrics.tmHeight));
    SelectObject(dc, previous);
    ReleaseDC(window_, dc);
    LayOutAll();
}

// Empty text leaves lineStarts_ empty, so there are no rows; "ab\r\ncd" gives starts {0, 4}. It
// also drops the selection and scrolls to the top.
void TTextPane::SetText(const std::string &text) {
    text_ = Normalised(text);
    lineStarts_.clear();
    if (!text_.empty()) {
        lineStarts_.push_back(0);
        for (std::size_t at = text_.find("\r\n"); at != std::string::npos; at = text_.find("\r\n", at + 2))
            lineStarts_.push_back(at + 2);
    }
    allSelected_ = false;
    topRow_ = 0;
    LayOutAll();
}

void TTextPane::AppendLine(const std::string &line) {
    // As an edit pane appends a paragraph: the first line of an empty pane stands alone.
    if (!lineStarts_.empty())
        text_ += "\r\n";
    // The start is taken after the separator, so it points at the line's first character.
    lineStarts_.push_back(text_.size());
    text_ += line;
    // Only the new line is wrapped; the earlier rows stay as they are.
    LayOutLine(lineStarts_.back(), line.size());
    UpdateScrollBar();
    ScrollToEnd();
    InvalidateRect(window_, nullptr, FALSE);
}

void TTextPane::Clear() { SetText(""); }

int TTextPane::TextWidth() const {
    RECT client{};
    GetClientRect(window_, &client);
    // The client width less a margin on each side, at least 1 pixel.
    return std::max(1, static_cast<int>(client.right - client.left) - 2 * Margin);
}

int TTextPane::VisibleRows() const {
    RECT client{};
    GetClientRect(window_, &client);
    // Only whole rows count: a client area 100 pixels high with 13-pixel rows gives (100 - 4) / 13
    // = 7.
    return std::max(1, (static_cast<int>(client.bottom - client.top) - 2 * Margin) / rowHeight_);
}

void TTextPane::LayOutLine(std::size_t start, std::size_t length) {
    const std::size_t end = start + length;
    // An empty line still gets one zero-length row, so blank lines take up space.
    if (length == 0) {
        rows_.push_back({start, 0});
        return;
    }
    const int width = TextWidth();
    std::size_t position = start;
    while (position < end) {
        int used = 0;
        std::size_t afterSpace = 0; // just past the last space that fits, 0 when none
        std::size_t at = position;
        for (; at < end; ++at) {
            const int advance = charWidths_[static_cast<unsigned char>(text_[at])];
            // A row's first character is always taken, even if it is wider than the pane, so each
            // row advances and the loop ends.
            if (at > position && used + advance > width)
                break;
            used += advance;
            if (text_[at] == ' ')
                afterSpace = at + 1;
        }
        // The rest of the line fits, so it becomes the last row.
        if (at == end) {
            rows_.push_back({position, end - position});
            break;
        }
        // Break after the last space in the row (spaces that do not fit hang past its end),
        // or anywhere when the row has none.
        std::size_t next = at;
        // When the character that overflows is a space, it ends the row and hangs past its edge.
        if (text_[at] == ' ')
            next = at + 1;
        else if (afterSpace > position)
            next = afterSpace;
        rows_.push_back({position, next - position});
        position = next;
        // Further spaces of the same run are skipped; they belong to no row and are never drawn.
        // Example: "ab   cd" broken after the first space starts its next row at 'c'.
        while (position < end && text_[position] == ' ' && text_[position - 1] == ' ')
            ++position;
    }
}

void TTextPane::LayOutAll() {
    rows_.clear();
    for (std::size_t n = 0; n < lineStarts_.size(); ++n) {
        const std::size_t start = lineStarts_[n];
        // A line ends two characters before the next line's start, where its "\r\n" is.
        const std::size_t end = n + 1 < lineStarts_.size() ? lineStarts_[n + 1] - 2 : text_.size();
        LayOutLine(start, end - start);
    }
    UpdateScrollBar();
    // Re-clamps topRow_, since the row count or the visible rows may have changed.
    ScrollTo(topRow_);
    InvalidateRect(window_, nullptr, FALSE);
}

void TTextPane::UpdateScrollBar() {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    // SIF_DISABLENOSCROLL keeps the bar visible but disabled when every row fits.
    info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    info.nMax = std::max(0, static_cast<int>(rows_.size()) - 1);
    // A page is the number of whole visible rows, so the thumb's size matches the view.
    info.nPage = static_cast<UINT>(VisibleRows());
    info.nPos = topRow_;
    SetScrollInfo(window_, SB_VERT, &info, TRUE);
}

void TTextPane::ScrollTo(int topRow) {
    // The last top row still leaves a full page: 50 rows with 7 visible gives 43.
    const int last = std::max(0, static_cast<int>(rows_.size()) - VisibleRows());
    topRow = std::clamp(topRow, 0, last);
    // An unchanged position causes no redraw.
    if (topRow == topRow_)
        return;
    topRow_ = topRow;
    SetScrollPos(window_, SB_VERT, topRow_, TRUE);
    InvalidateRect(window_, nullptr, FALSE);
}

// Asking for past the end is clamped to the last full page.
void TTextPane::ScrollToEnd() { ScrollTo(static_cast<int>(rows_.size())); }

void TTextPane::Paint() {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window_, &paint);
    RECT client{};
    GetClientRect(window_, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ previous = SelectObject(dc, font_ != nullptr ? font_ : GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(allSelected_ ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    // Maps the update rectangle to rows. Example: 13-pixel rows, topRow_ 10, rcPaint from 30 to 60
    // gives first row (30 - 2) / 13 + 10 = 12 and end row 10 + 58 / 13 + 1 = 15, so rows 12 to 14
    // are drawn.
    const int firstRow = std::max(topRow_, static_cast<int>((paint.rcPaint.top - Margin) / rowHeight_) + topRow_);
    const int endRow = std::min(static_cast<int>(rows_.size()),
                                topRow_ + static_cast<int>((paint.rcPaint.bottom - Margin) / rowHeight_) + 1);
    for (int r = firstRow; r < endRow; ++r) {
        const TRow &row = rows_[static_cast<std::size_t>(r)];
        const int y = Margin + (r - topRow_) * rowHeight_;
        if (allSelected_) {
            SIZE extent{};
            GetTextExtentPoint32A(dc, text_.data() + row.Start, static_cast<int>(row.Length), &extent);
            // The highlight band is at least 4 pixels wide, so an empty row still shows as
            // selected.
            RECT band{Margin, y, Margin + std::max(static_cast<int>(extent.cx), 4), y + rowHeight_};
            FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
        }
        TextOutA(dc, Margin, y, text_.data() + row.Start, static_cast<int>(row.Length));
    }
    SelectObject(dc, previous);
    EndPaint(window_, &paint);
}

void TTextPane::CopyToClipboard() const {
    // Copies only when everything is selected; otherwise Ctrl+C does nothing.
    if (!allSelected_ || !OpenClipboard(window_))
        return;
    EmptyClipboard();
    // The text is copied with its "\r\n" separators and the terminator as CF_TEXT.
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text_.size() + 1)) {
        char *target = static_cast<char *>(GlobalLock(memory));
        std::memcpy(target, text_.c_str(), text_.size() + 1);
        GlobalUnlock(memory);
        // When SetClipboardData succeeds, the system owns the memory; it is freed here only when
        // that call fails.
        if (SetClipboardData(CF_TEXT, memory) == nullptr)
            GlobalFree(memory);
    }
    CloseClipboard();
}
