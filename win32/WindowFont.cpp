#include "win32/WindowFont.h"

#include "session/WindowLayout.h"
#include "win32/WindowDpi.h"

#include <cstring>

namespace {

constexpr const char *PreferredFace = "MS Sans Serif";

int CALLBACK NoteFace(const LOGFONTA *, const TEXTMETRICA *, DWORD, LPARAM found) {
    *reinterpret_cast<bool *>(found) = true;
    return 0;
}

// Only a face the system really has: CreateFont would quietly map a missing one to another.
bool FaceInstalled(const char *face) {
    LOGFONTA wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExA(screen, &wanted, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

} // namespace

HFONT CreateWindowFont(int dpi) {
    LOGFONTA font{};
    if (FaceInstalled(PreferredFace)) {
        std::strncpy(font.lfFaceName, PreferredFace, LF_FACESIZE - 1);
        font.lfCharSet = DEFAULT_CHARSET;
    } else {
        NONCLIENTMETRICSA metrics{};
        metrics.cbSize = sizeof metrics;
        SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        font = metrics.lfMessageFont;
    }
    font.lfHeight = ScaledForDpi(WindowFontHeight, dpi);
    font.lfWidth = 0;
    font.lfWeight = FW_NORMAL;
    return CreateFontIndirectA(&font);
}
