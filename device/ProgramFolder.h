#pragma once

// Windows only: the folder of the running program, without a trailing separator (empty when
// the system cannot say), the first place the loader takes a library from. Defined in
// DynamicLibraryWin32.cpp, which searches there.

#include <string>

std::string ProgramFolder();
