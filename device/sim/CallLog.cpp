#include "device/sim/CallLog.h"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
// The C runtime's descriptors: every write lands at the end, and child programs do not
// inherit the log.
constexpr int LogFlags = _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT;
#else
#include <unistd.h>
constexpr int LogFlags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>

TCallLog::~TCallLog() { Close(); }

void TCallLog::Close() {
    if (FileDescriptor >= 0) {
        close(FileDescriptor);
        FileDescriptor = -1;
    }
}

void TCallLog::Open(const std::string &path) {
    Close();
    if (path.empty())
        return;
    FileDescriptor = open(path.c_str(), LogFlags, 0644);
    if (FileDescriptor < 0)
        std::fprintf(stderr, "libdavlux (simulated): VORLIX_SIM_CALL_LOG: %s: %s\n", path.c_str(),
                     std::strerror(errno));
}

void TCallLog::Append(const std::string &line) const {
    if (FileDescriptor < 0)
        return;
    const std::string text = line + '\n';
    // One write() per line keeps lines whole; a short write on a regular file means the disk
    // is full, and the log is not worth failing the call over.
    const auto written = write(FileDescriptor, text.data(), static_cast<unsigned>(text.size()));
    static_cast<void>(written);
}
