#pragma once

// The main window's layout, the same in every window front end: the client area it opens with,
// the controls' places in it, and where the controls that follow the right or bottom edge go
// at any client size. DeviceMemo keeps its width and fills the height above the status bar,
// memoDebug keeps its distance to all four edges, and the bottom buttons keep theirs to the
// bottom edge. The numbers are pixels at 96 pixels per inch; a window on a display of another
// DPI scales them (the Win32 window: win32/WindowDpi.h).

struct TPlace {
    int Left;
    int Top;
    int Width;
    int Height;
};

constexpr int ClientWidth = 427;
constexpr int ClientHeight = 315;
constexpr int StatusBarHeight = 19;
// The window font's character height (8 points), as a LOGFONT's negative lfHeight.
constexpr int WindowFontHeight = -11;

// Every control's place at the opening size.
struct TWindowPlaces {
    TPlace DeviceMemo;
    TPlace PNPCheck;
    TPlace FirmCheck;
    TPlace SNCheck;
    TPlace UserCheck;
    TPlace butErase;
    TPlace butClose;
    TPlace memoDebug;
    TPlace StatusBar1;
    TPlace butDump;
};

constexpr TWindowPlaces OpeningPlaces = {
    {0, 0, 185, ClientHeight - StatusBarHeight},
    {192, 8, 185, 17},
    {192, 32, 185, 17},
    {192, 56, 185, 17},
    {192, 80, 185, 17},
    {192, 104, 137, 25},
    {192, 272, 73, 25},
    {192, 136, 226, 131},
    {0, ClientHeight - StatusBarHeight, ClientWidth, StatusBarHeight},
    {272, 272, 153, 25},
};

// The places in a client area of clientWidth x clientHeight, from the places opening that the
// controls take in a client area of openingWidth x openingHeight: the controls that follow an
// edge move or grow with it by as much as the client area differs from its opening size.
constexpr TWindowPlaces PlacesAt(TWindowPlaces opening, int openingWidth, int openingHeight, int clientWidth,
                                 int clientHeight) {
    const int wider = clientWidth - openingWidth;
    const int taller = clientHeight - openingHeight;
    TWindowPlaces places = opening;
    places.DeviceMemo.Height += taller;
    places.StatusBar1.Top += taller;
    places.StatusBar1.Width += wider;
    places.butClose.Top += taller;
    places.butDump.Top += taller;
    places.memoDebug.Width += wider;
    places.memoDebug.Height += taller;
    return places;
}

struct TAnchoredPlaces {
    TPlace DeviceMemo;
    TPlace StatusBar1;
    TPlace butClose;
    TPlace butDump;
    TPlace memoDebug;
};

// The places of the controls that follow an edge, at 96 DPI, in a client area of this size.
constexpr TAnchoredPlaces AnchoredPlaces(int clientWidth, int clientHeight) {
    const TWindowPlaces places = PlacesAt(OpeningPlaces, ClientWidth, ClientHeight, clientWidth, clientHeight);
    return {places.DeviceMemo, places.StatusBar1, places.butClose, places.butDump, places.memoDebug};
}

static_assert(AnchoredPlaces(ClientWidth, ClientHeight).memoDebug.Width == 226 &&
                  AnchoredPlaces(ClientWidth, ClientHeight).butDump.Top == 272,
              "at the opening size every control is where the window is drawn");
static_assert(AnchoredPlaces(ClientWidth + 100, ClientHeight + 60).memoDebug.Width == 326 &&
                  AnchoredPlaces(ClientWidth + 100, ClientHeight + 60).DeviceMemo.Height == 356,
              "memoDebug keeps its distance to the right edge, DeviceMemo reaches the status bar");
