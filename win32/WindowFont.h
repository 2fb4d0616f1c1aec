#pragma once

#include <windows.h>

// The window's face: "MS Sans Serif" at the layout's font height (8 points) for dpi pixels per
// inch, or the system's dialog face at that height where "MS Sans Serif" is missing. The caller
// deletes it.
HFONT CreateWindowFont(int dpi);
