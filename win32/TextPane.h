#pragma once

// memoDebug's pane: a read-only multi-line text pane that lays out and draws its wrapped
// lines itself. A Windows edit control takes seconds to lay out one dump line of 24,575
// characters (and a minute for an erased EEPROM's "00 00 ..."); this pane wraps a line once,
// when it is appended, from the font's character widths, and paints only the rows in view.
// To other programs it answers like an edit control: WM_GETTEXT gives the lines joined by
// "\r\n", EM_GETLINECOUNT the wrapped rows. Ctrl+A selects everything, Ctrl+C copies it.

#include <windows.h>

#include <string>
#include <vector>

class TTextPane {
public:
    // Registers the window class (once) and makes the pane as a child of parent.
    static TTextPane *Create(HWND parent, int id, const RECT &place, DWORD exStyle, DWORD style);
    static const char *ClassName() { return "VorlixTextPane"; }

    HWND Handle() const { return window_; }
    void AppendLine(const std::string &line);
    void Clear();
    // The lines joined by "\r\n", as WM_GETTEXT gives them.
    const std::string &Text() const { return text_; }

private:
    struct TRow {
        std::size_t Start;
        std::size_t Length;
    };

    explicit TTextPane(HWND window) : window_(window) {}
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    void SetFont(HFONT font);
    void SetText(const std::string &text);
    // Wraps the line at text_[start, start + length) into rows_.
    void LayOutLine(std::size_t start, std::size_t length);
    void LayOutAll();
    int TextWidth() const;
    int VisibleRows() const;
    void UpdateScrollBar();
    void ScrollTo(int topRow);
    void ScrollToEnd();
    void Paint();
    void CopyToClipboard() const;
    void OnKey(WPARAM key);

    HWND window_;
    HFONT font_ = nullptr;
    int charWidths_[256] = {};
    int rowHeight_ = 13;
    std::string text_;
    std::vector<std::size_t> lineStarts_;
    std::vector<TRow> rows_;
    int topRow_ = 0;
    bool allSelected_ = false;
    bool focused_ = false;
};
