#pragma once

// What a fuzz target checks beyond the sanitizers: a property of the result that must hold for
// every input. A property that fails is named on stderr and the target aborts, which libFuzzer
// reports as a crash and keeps the input.

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void FuzzCheckFailed(const char *condition, const char *file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

#define FUZZ_CHECK(condition) ((condition) ? static_cast<void>(0) : FuzzCheckFailed(#condition, __FILE__, __LINE__))
