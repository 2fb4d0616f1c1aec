#pragma once

#include "device/VendorLibrary.h"
#include "eeprom/Panes.h"
#include "window/CommandGate.h"
#include "session/DeviceData.h"
#include "session/HeldDevice.h"

#include <windows.h>

class TTextPane;

// The main window in plain Win32: the device pane, the four region boxes, the commands and the
// debug pane, in the places, sizes and tab order of the Qt window. It wires the controls to
// the commands; the commands work through its TPanes side.
class TForm1 : public TPanes {
public:
    TForm1(const TVendorLibrary &library, TDeviceData &deviceData, bool debugMode);
    ~TForm1() override;
    TForm1(const TForm1 &) = delete;
    TForm1 &operator=(const TForm1 &) = delete;

    // Makes the window and its controls, hidden; false when Windows refused.
    bool Create();
    // Finds the device and shows its identity; false when the user gave up detecting.
    bool FormCreate();
    void Show();
    HWND Handle() const { return window_; }
    bool IsClosed() const { return window_ == nullptr; }

    // Hands one queued message to the window the way the program's message loop does: Esc
    // presses Close, Tab and the mnemonics move the focus between the controls.
    void Dispatch(MSG &message);

    void AppendDeviceLine(const std::string &line) override;
    void InsertDeviceLine(int n, const std::string &line) override;
    void ReplaceDeviceLine(int n, const std::string &line) override;
    void AppendDebugLine(const std::string &line) override;
    void ClearDebug() override;
    bool DebugVisible() const override;
    void ShowDebug() override;
    bool IsChecked(TRegionBox box) const override;
    void ProcessPendingEvents() override;
    bool StopRequested() const override { return commands_.StopRequested(); }

    void butEraseClick();
    void butDumpClick();
    void butCloseClick();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateControls();
    // Places every control for the window's DPI and its client area's size.
    void LayOut();
    void ChangeDpi(int dpi, const RECT &suggested);
    // Gives every control font, and deletes the one they had.
    void SetFont(HFONT font);
    void SetDeviceMemoMargins();
    // The font for the window's DPI that lets its texts fit their controls.
    void ApplyFontForDpi();
    bool TextsFit() const;
    HWND Control(int id) const { return GetDlgItem(window_, id); }
    // The character offsets of line n of DeviceMemo: its start and its end before the line break.
    bool DeviceLineRange(int n, DWORD &start, DWORD &end) const;
    void ReplaceDeviceText(DWORD start, DWORD end, const std::string &text);
    // Runs a command unless one is already running; closes the window afterwards when the
    // user asked to close it meanwhile.
    template <typename Command> void RunCommand(Command command);
    void Close();

    // The device this window works on, over the record it was given.
    THeldDevice device_;
    bool debugMode_;
    TCommandGate commands_;
    HWND window_ = nullptr;
    // Pixels per inch of the monitor the window is on.
    int dpi_ = USER_DEFAULT_SCREEN_DPI;
    HFONT font_ = nullptr;
    HWND focused_ = nullptr;
    TTextPane *memoDebug = nullptr;
};
