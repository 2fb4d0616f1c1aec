#include "cli/SystemLog.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

namespace {

constexpr const char *LogSocket = "/dev/log";

// syslog(3) says nothing of a failure: the socket it sends to is tried first. 0 when it takes
// connections (as a datagram socket, or as a stream one, the two syslog(3) knows), else the
// errno of the datagram attempt.
int ProbeLogSocket() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, LogSocket, sizeof address.sun_path - 1);
    int firstError = 0;
    for (const int type : {SOCK_DGRAM, SOCK_STREAM}) {
        const int socketFd = socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
        if (socketFd < 0)
            return errno;
        const int connected = connect(socketFd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
        const int error = connected == 0 ? 0 : errno;
        close(socketFd);
        if (error == 0)
            return 0;
        if (firstError == 0)
            firstError = error;
        if (error != EPROTOTYPE)
            break;
    }
    return firstError;
}

// A finished erasure is a notice; a failure an error; a stop a warning.
int Priority(const std::string &result) {
    if (result == "failed")
        return LOG_ERR;
    if (result == "stopped")
        return LOG_WARNING;
    return LOG_NOTICE;
}

} // namespace

std::string WriteSystemLogEntry(const TSystemLogEntry &entry) {
    const int error = ProbeLogSocket();
    // A system without a log socket (a container, a chroot) has no log to write to.
    if (error == ENOENT)
        return {};
    if (error != 0)
        return std::string(LogSocket) + ": " + std::strerror(error);
    // LOG_USER: an erasure is the work of a user's program, not an authorisation; its entry
    // holds no secret and belongs where the system's other programs log, readable by the
    // administrators who read the journal. No LOG_CONS: nothing of it goes to the console.
    openlog("vorlix-cli", LOG_PID, LOG_USER);
    syslog(Priority(entry.Result), "%s", SystemLogText(entry).c_str());
    closelog();
    return {};
}
