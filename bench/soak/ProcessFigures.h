#pragma once

#include <cstddef>

// What the process holds now: resident memory (VmRSS) in kB, the part of the heap in use in
// kB (what the program holds, as against what the allocator keeps), and open file descriptors.
long ResidentKilobytes();
long HeapInUseKilobytes();
std::size_t OpenDescriptors();
