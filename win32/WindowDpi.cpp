/*
 * Gives the window code its DPI and DPI-scaled sizes, and still runs where user32 lacks the
 * per-monitor DPI functions. Those functions are looked up by name once, each into a
 * function-local static. Where the lookup gives nullptr, the older whole-screen calls are used
 * instead. ScaledForDpi maps lengths of the 96-DPI layout to another DPI, from a single length up
 * to a whole TWindowPlaces, field by field.
 */
#include "win32/WindowDpi.h"

namespace {

// user32's entries that Windows 7 and 8 lack, looked up once by name.
template <typename Function> Function User32Entry(const char *name) {
    // GetModuleHandleA only finds a module that is already loaded; an entry user32 lacks makes
    // GetProcAddress return nullptr.
    HMODULE user32 = GetModuleHandleA("user32.dll");
    if (user32 == nullptr)
        return nullptr;
    // Through a generic function pointer, which any function pointer type may be cast from.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(user32, name)));
}

using GetDpiForWindowEntry = UINT(WINAPI *)(HWND);
using AdjustWindowRectExForDpiEntry = BOOL(WINAPI *)(RECT *, DWORD, BOOL, DWORD, UINT);

} // namespace

int WindowDpi(HWND window) {
    static const auto getDpiForWindow = User32Entry<GetDpiForWindowEntry>("GetDpiForWindow");
    if (getDpiForWindow != nullptr) {
        const UINT dpi = getDpiForWindow(window);
        // A zero result, as for a window the call cannot resolve, falls back to the screen's DPI.
        if (dpi != 0)
            return static_cast<int>(dpi);
    }
    HDC dc = GetDC(window);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(window, dc);
    // 96 DPI is used when the device context reports no positive value.
    return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

// Example: a 75-pixel length at 144 DPI is 75 * 144 / 96 = 112.5, which MulDiv rounds to 113.
int ScaledForDpi(int length, int dpi) { return MulDiv(length, dpi, USER_DEFAULT_SCREEN_DPI); }

TPlace ScaledForDpi(const TPlace &place, int dpi) {
    return {ScaledForDpi(place.Left, dpi), ScaledForDpi(place.Top, dpi), ScaledForDpi(place.Width, dpi),
            ScaledForDpi(place.Height, dpi)};
}

TWindowPlaces ScaledForDpi(const TWindowPlaces &places, int dpi) {
    return {ScaledForDpi(places.DeviceMemo, dpi), ScaledForDpi(places.PNPCheck, dpi),
            ScaledForDpi(places.FirmCheck, dpi),  ScaledForDpi(places.SNCheck, dpi),
            ScaledForDpi(places.UserCheck, dpi),  ScaledForDpi(places.butErase, dpi),
            ScaledForDpi(places.butClose, dpi),   ScaledForDpi(places.memoDebug, dpi),
            ScaledForDpi(places.StatusBar1, dpi), ScaledForDpi(places.butDump, dpi)};
}

SIZE FrameSizeForDpi(SIZE client, DWORD style, DWORD exStyle, int dpi) {
    static const auto adjustForDpi = User32Entry<AdjustWindowRectExForDpiEntry>("AdjustWindowRectExForDpi");
    RECT frame{0, 0, client.cx, client.cy};
    // Without the per-DPI call, the frame follows the system DPI, which may differ from dpi.
    if (adjustForDpi != nullptr)
        adjustForDpi(&frame, style, FALSE, exStyle, static_cast<UINT>(dpi));
    else
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    return {frame.right - frame.left, frame.bottom - frame.top};
}
