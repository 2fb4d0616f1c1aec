#include "ConsoleOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

std::string Failure;

} // namespace

bool WriteOut(const std::string &text) {
    if (!Failure.empty())
        return false;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        Failure = std::string("standard output: ") + std::strerror(errno != 0 ? errno : EIO);
        std::clearerr(stdout);
        return false;
    }
    return true;
}

bool OutputFailed() { return !Failure.empty(); }

std::string OutputFailure() { return Failure; }

bool OutputIsTerminal() { return isatty(fileno(stdout)) != 0; }
