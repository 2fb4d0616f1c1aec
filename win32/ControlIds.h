#pragma once

// The window class and control ids of the main window: the window finds its controls by
// them, and so do programs that drive it through window messages (the window tests).

#include <windows.h>

namespace ControlId {
constexpr int DeviceMemo = 100;
constexpr int PNPCheck = 101;
constexpr int FirmCheck = 102;
constexpr int SNCheck = 103;
constexpr int UserCheck = 104;
constexpr int butErase = 105;
// The dialog manager turns Esc into this id, so Esc presses Close.
constexpr int butClose = IDCANCEL;
constexpr int memoDebug = 107;
constexpr int StatusBar1 = 108;
constexpr int butDump = 109;
} // namespace ControlId

constexpr const char *MainWindowClass = "TForm1";
constexpr const char *MainWindowCaption = "Vorlix";
