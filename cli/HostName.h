#pragma once

// The name of the computer the command runs on, for the erasure report: gethostname
// (HostNamePosix.cpp), GetComputerNameExW (HostNameWin32.cpp). Empty when it cannot be had.

#include <string>

std::string HostName();
