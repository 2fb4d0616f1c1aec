#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The architecture a Windows program or DLL is built for, as the Machine field of its PE file
// header says.
enum class TPeMachine { NotPe, X86, X64, Other };

// From the file's first bytes (its DOS header, and the PE header it points to): NotPe unless
// they hold a whole, well-formed PE signature and file header.
TPeMachine PeMachineOf(const std::vector<uint8_t> &head);
// The same for a file on disk; NotPe when it cannot be read.
TPeMachine ReadPeMachine(const std::string &path);

// "32-bit" or "64-bit"; empty for NotPe and Other.
std::string PeMachineBits(TPeMachine machine);
// The Windows build for it: "x86" or "x64"; empty for NotPe and Other.
std::string PeMachineArch(TPeMachine machine);
