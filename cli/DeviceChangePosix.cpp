#include "cli/DeviceChange.h"

#include "cli/StopSignal.h"

#include <chrono>
#include <cstring>
#include <linux/netlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The multicast groups of the uevent socket: the kernel's events as they happen, and udev's
// once it has made the device node (which is when the USB library can open it).
constexpr uint32_t KernelEvents = 1;
constexpr uint32_t UdevEvents = 2;

// Whether one of the messages waiting on the socket is of a USB device; reads them all.
bool ReadUsbEvents(int socketFd) {
    bool usb = false;
    char message[8192];
    for (;;) {
        const ssize_t length = recv(socketFd, message, sizeof message, MSG_DONTWAIT);
        if (length <= 0)
            return usb;
        // Both forms of the message hold the device's properties as "KEY=VALUE\0" texts.
        static constexpr char Subsystem[] = "SUBSYSTEM=usb"; // with its terminating '\0'
        if (memmem(message, static_cast<std::size_t>(length), Subsystem, sizeof Subsystem) != nullptr)
            usb = true;
    }
}

} // namespace

struct TDeviceChangeWatch::TState {
    int SocketFd = -1;
};

TDeviceChangeWatch::TDeviceChangeWatch() : state_(std::make_unique<TState>()) {
    const int socketFd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_KOBJECT_UEVENT);
    if (socketFd < 0)
        return;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = KernelEvents | UdevEvents;
    if (bind(socketFd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        close(socketFd);
        return;
    }
    state_->SocketFd = socketFd;
}

TDeviceChangeWatch::~TDeviceChangeWatch() {
    if (state_->SocketFd >= 0)
        close(state_->SocketFd);
}

bool TDeviceChangeWatch::Notifies() const { return state_->SocketFd >= 0; }

bool TDeviceChangeWatch::Wait(int milliseconds) {
    using TClock = std::chrono::steady_clock;
    const auto deadline = TClock::now() + std::chrono::milliseconds(milliseconds);
    // One sleep for the whole wait, the fewest wake-ups: a stop signal interrupts poll (the
    // handlers are installed without SA_RESTART), and one that came just before it is seen
    // after at most this wait, a poll interval.
    while (!StopSignalled()) {
        // Rounded up: poll's milliseconds must not end the wait before its deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now()).count();
        if (left <= 0)
            return true;
        pollfd watched{state_->SocketFd, POLLIN, 0};
        const nfds_t count = state_->SocketFd >= 0 ? 1 : 0;
        if (poll(&watched, count, static_cast<int>(left)) > 0 && ReadUsbEvents(state_->SocketFd))
            break;
    }
    return !StopSignalled();
}
