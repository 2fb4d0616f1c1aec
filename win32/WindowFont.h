#pragma once

#include <windows.h>

// The window's face at dpi pixels per inch, which the caller deletes: at 96 DPI "MS Sans
// Serif", at any other DPI its outline form "Microsoft Sans Serif" (the bitmap face has only a
// few pixel sizes), or the system's dialog face where the one wanted is missing; at the
// layout's font height (8 points) scaled to dpi, rounded as MulDiv rounds, less smaller pixels.
HFONT CreateWindowFont(int dpi, int smaller = 0);
