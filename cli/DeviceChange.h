#pragma once

// The system's word that a USB device was plugged in or pulled out, so that the batch rescans
// at once instead of on its next poll. One file per platform behind this header:
// DeviceChangePosix.cpp (the kernel's and udev's uevents over a NETLINK_KOBJECT_UEVENT
// socket) and DeviceChangeWin32.cpp (CM_Register_Notification for USB device interfaces,
// from cfgmgr32 loaded on demand). Where the system gives no such word (a Windows or a
// container without it), the wait is a plain sleep and the poll alone notices a change.

#include <cstdint>
#include <memory>

class TDeviceChangeWatch {
public:
    TDeviceChangeWatch();
    ~TDeviceChangeWatch();
    TDeviceChangeWatch(const TDeviceChangeWatch &) = delete;
    TDeviceChangeWatch &operator=(const TDeviceChangeWatch &) = delete;

    // Waits up to milliseconds, less when the system tells of a USB device added or removed;
    // false, at once, when a stop was signalled.
    bool Wait(int milliseconds);

    // Whether the system's notification could be had.
    bool Notifies() const;

    struct TState;

private:
    std::unique_ptr<TState> state_;
};
