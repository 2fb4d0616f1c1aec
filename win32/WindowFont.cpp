#include "win32/WindowFont.h"

#include "window/WindowLayout.h"
#include "win32/WindowDpi.h"

#include <cstring>

namespace {

constexpr const char *PreferredFace = "MS Sans Serif";
// Its outline form, which scales to any height: "MS Sans Serif" is a bitmap face, drawn in a
// few pixel sizes only.
constexpr const char *ScalableFace = "Microsoft Sans Serif";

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

// The face at 96 DPI, or the scalable face for any other, or the system's dialog face where
// the one wanted is missing; the height is left to the caller.
LOGFONTA FaceFor(int dpi) {
    const char *face = dpi == USER_DEFAULT_SCREEN_DPI ? PreferredFace : ScalableFace;
    LOGFONTA font{};
    if (FaceInstalled(face)) {
        std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
        font.lfCharSet = DEFAULT_CHARSET;
    } else {
        NONCLIENTMETRICSA metrics{};
        metrics.cbSize = sizeof metrics;
        SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        font = metrics.lfMessageFont;
    }
    font.lfWidth = 0;
    font.lfWeight = FW_NORMAL;
    return font;
}

} // namespace

HFONT CreateWindowFont(int dpi, int smaller) {
    LOGFONTA font = FaceFor(dpi);
    // Heights are negative (character heights): smaller pixels less.
    font.lfHeight = ScaledForDpi(WindowFontHeight, dpi) + smaller;
    return CreateFontIndirectA(&font);
}
