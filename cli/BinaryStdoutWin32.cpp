#include "cli/BinaryStdout.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

// Flushed on each side of the switch, so that text written before is translated and the bytes
// written during it are not. A stdout without a file descriptor (a program started with no
// handle for it) is left alone: there is nothing to write to.
TBinaryStdout::TBinaryStdout() {
    std::fflush(stdout);
    if (const int descriptor = _fileno(stdout); descriptor >= 0)
        previous_ = _setmode(descriptor, _O_BINARY);
}

TBinaryStdout::~TBinaryStdout() {
    std::fflush(stdout);
    if (previous_ != -1)
        _setmode(_fileno(stdout), previous_);
}
