#pragma once

// The library's hold on the bus: one libusb context and the open devices by index.

#include "device/davlux.h"
#include "device/usb/DeviceIdList.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct libusb_context;
struct libusb_device;
struct libusb_device_handle;

class TUsbSession {
public:
    explicit TUsbSession(std::string builtInIds) : builtInIds_(std::move(builtInIds)) {}
    ~TUsbSession();
    TUsbSession(const TUsbSession &) = delete;
    TUsbSession &operator=(const TUsbSession &) = delete;

    // Makes the next ResolveOnlyDevice see the devices attached now. With no device open the
    // context is dropped, so the next use enumerates the bus afresh.
    void Rescan();

    // Opens the one attached device on the id list (or finds it already open) and returns its
    // index. With none, several, or a failed open, returns DAVLUX_NO_DEVICE and sets errnoValue.
    uint32_t ResolveOnlyDevice(int &errnoValue);

    // How many attached devices are on the id list (0 when libusb cannot start).
    uint32_t CountListedDevices();

    // The open handle of index, or nullptr.
    libusb_device_handle *Handle(uint32_t index) const;
    bool Close(uint32_t index);

private:
    int EnsureContext();
    // The attached devices on the id list; the caller frees list with libusb_free_device_list.
    std::vector<libusb_device *> ListedDevices(libusb_device **&list, int &error);
    uint32_t FreeSlot() const;

    std::string builtInIds_;
    libusb_context *context_ = nullptr;
    std::array<libusb_device_handle *, DAVLUX_DEVICE_SLOTS> slots_{};
};
