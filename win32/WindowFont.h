#pragma once

#include <windows.h>

// The window's face: "MS Sans Serif" at height -11 (8 points at 96 pixels per inch), or the
// system's dialog face at that height where "MS Sans Serif" is missing. The caller deletes it.
HFONT CreateWindowFont();
