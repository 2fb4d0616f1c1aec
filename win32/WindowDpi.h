#pragma once

#include "window/WindowLayout.h"

#include <windows.h>

// The pixels per inch the window is shown at: GetDpiForWindow's where user32 has it (Windows
// 10 1607 and later: the DPI of the window's monitor), the screen's LOGPIXELSY elsewhere.
int WindowDpi(HWND window);

// A length of the 96-DPI layout at dpi, rounded as MulDiv rounds.
int ScaledForDpi(int length, int dpi);
TPlace ScaledForDpi(const TPlace &place, int dpi);
TWindowPlaces ScaledForDpi(const TWindowPlaces &places, int dpi);

// The window frame around a client area of this size at dpi: AdjustWindowRectExForDpi's where
// user32 has it, AdjustWindowRectEx's (the system DPI's frame) elsewhere.
SIZE FrameSizeForDpi(SIZE client, DWORD style, DWORD exStyle, int dpi);
