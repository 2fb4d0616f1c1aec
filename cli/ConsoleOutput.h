#pragma once

// Everything vorlix-cli prints on stdout goes through here, flushed at once (a watching script
// sees each line as it comes) and checked: a closed pipe or a full disk behind stdout is
// noticed at its first failed write. From then on nothing more is written there, a running
// erase stops at its next pass boundary (its report is still written) and the program ends
// with exit status 1 and the reason on stderr.

#include <string>

// Writes text to stdout and flushes it; false once stdout failed.
bool WriteOut(const std::string &text);
bool OutputFailed();
// "standard output: Broken pipe", once OutputFailed.
std::string OutputFailure();
