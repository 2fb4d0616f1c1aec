/*
 * Sends text to stdout and keeps the first write failure in Failure. That shared state makes every
 * later document write return false at once. KeepStdoutForTheDocument sets ToStderr, after which
 * WriteOut's text goes to stderr unchecked.
 */
#include "cli/ConsoleOutput.h"

#include "cli/BinaryStdout.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

std::string Failure;
bool ToStderr = false;

} // namespace

void KeepStdoutForTheDocument() { ToStderr = true; }

bool DocumentOnly() { return ToStderr; }

bool WriteOut(const std::string &text) {
    if (ToStderr) {
        // Progress beside a document, as other lines on stderr: a failure to show it stops nothing.
        std::fwrite(text.data(), 1, text.size(), stderr);
        return true;
    }
    return WriteDocument(text);
}

bool WriteDocument(const std::string &text) {
    if (!Failure.empty())
        return false;
    // errno is cleared first, so a short write that sets no errno is reported as EIO rather than
    // as a stale code.
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        Failure = std::string("standard output: ") + std::strerror(errno != 0 ? errno : EIO);
        std::clearerr(stdout);
        return false;
    }
    return true;
}

bool WriteRawOut(const std::string &bytes) {
    const TBinaryStdout binary;
    return WriteDocument(bytes);
}

bool OutputFailed() { return !Failure.empty(); }

std::string OutputFailure() { return Failure; }
