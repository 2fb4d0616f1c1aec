#pragma once

// The main window's layout, the same in every window front end: the client area it opens with,
// and where the controls that follow the right or bottom edge go at any client size.
// DeviceMemo keeps its width and fills the height above the status bar, memoDebug keeps its
// distance to all four edges, and the bottom buttons keep theirs to the bottom edge.

struct TPlace {
    int Left;
    int Top;
    int Width;
    int Height;
};

constexpr int ClientWidth = 427;
constexpr int ClientHeight = 315;
constexpr int StatusBarHeight = 19;

struct TAnchoredPlaces {
    TPlace DeviceMemo;
    TPlace StatusBar1;
    TPlace butClose;
    TPlace butDump;
    TPlace memoDebug;
};

constexpr TAnchoredPlaces AnchoredPlaces(int clientWidth, int clientHeight) {
    // The distances as laid out at the opening size.
    constexpr int bottomButtonsDistance = ClientHeight - 272;
    constexpr int debugRightDistance = ClientWidth - (192 + 226);
    constexpr int debugBottomDistance = ClientHeight - (136 + 131);
    return {
        {0, 0, 185, clientHeight - StatusBarHeight},
        {0, clientHeight - StatusBarHeight, clientWidth, StatusBarHeight},
        {192, clientHeight - bottomButtonsDistance, 73, 25},
        {272, clientHeight - bottomButtonsDistance, 153, 25},
        {192, 136, clientWidth - 192 - debugRightDistance, clientHeight - 136 - debugBottomDistance},
    };
}

static_assert(AnchoredPlaces(ClientWidth, ClientHeight).memoDebug.Width == 226 &&
                  AnchoredPlaces(ClientWidth, ClientHeight).butDump.Top == 272,
              "at the opening size every control is where the window is drawn");
