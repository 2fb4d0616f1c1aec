#pragma once

// The caution lines the device pane shows after a unit's identity, one string a line as the
// user reads them: the Qt window's, the Win32 window's and the console panes' tests expect this
// one copy.

#include <string>
#include <vector>

inline const std::vector<std::string> CautionLines = {
    "The Plug & Play region consists of ",
    "8 bytes. If erased the unit will ",
    "cease functioning. If these 8 bytes ",
    "had been modified, the unit would ",
    "not work \"correctly\", so it is ",
    "unlikely necessary to erase.",
    "",
};
