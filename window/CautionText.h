#pragma once

// What DeviceMemo holds before the device's identity lines are put above it: seven lines,
// the first five ending in a space and the last empty.
constexpr const char *CautionText = "The Plug & Play region consists of \n"
                                    "8 bytes. If erased the unit will \n"
                                    "cease functioning. If these 8 bytes \n"
                                    "had been modified, the unit would \n"
                                    "not work \"correctly\", so it is \n"
                                    "unlikely necessary to erase.\n";
