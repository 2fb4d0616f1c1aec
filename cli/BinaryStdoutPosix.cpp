#include "cli/BinaryStdout.h"

// A POSIX stream has no text mode: what is written goes out as it is.
TBinaryStdout::TBinaryStdout() = default;

TBinaryStdout::~TBinaryStdout() = default;
