/*
 * Holds one libusb context, created lazily, and an array of open handles indexed by the numbers
 * the C entries hand out. ListedDevices enumerates the bus and filters it by the active id list.
 * CountListedDevices and ResolveOnlyDevice both use it and free libusb's list afterwards.
 * ResolveOnlyDevice reuses the slot that already holds the matching device, or opens the device
 * into the lowest free slot. Rescan and the destructor are the only callers of libusb_exit, and
 * Rescan calls it only while every slot is empty.
 */
#include "device/usb/UsbSession.h"

#include "device/usb/UsbStatus.h"

#include <cerrno>
#include <libusb.h>
#include <vector>

// Handles are closed before libusb_exit, since the context must outlive them.
TUsbSession::~TUsbSession() {
    for (uint32_t index = 0; index < DAVLUX_DEVICE_SLOTS; ++index)
        Close(index);
    if (context_ != nullptr)
        libusb_exit(context_);
}

// Returns 0 or libusb_init's negative error code; an existing context is reused.
int TUsbSession::EnsureContext() {
    if (context_ != nullptr)
        return 0;
    return libusb_init(&context_);
}

// With no context there is nothing to drop; the next ListedDevices creates one.
void TUsbSession::Rescan() {
    if (context_ == nullptr)
        return;
    for (libusb_device_handle *handle : slots_)
        if (handle != nullptr)
            return; // libusb_get_device_list brings its list up to date from hotplug events
    libusb_exit(context_);
    context_ = nullptr;
}

// list receives libusb's full device list. The returned vector points into it and is valid only
// until list is freed.
std::vector<libusb_device *> TUsbSession::ListedDevices(libusb_device **&list, int &error) {
    list = nullptr;
    std::vector<libusb_device *> listed;
    error = EnsureContext();
    if (error != 0) {
        // Clearing the context after a failed init makes the next call try libusb_init again.
        context_ = nullptr;
        return listed;
    }
    const ssize_t count = libusb_get_device_list(context_, &list);
    if (count < 0) {
        error = static_cast<int>(count);
        list = nullptr;
        return listed;
    }
    // Only the cached descriptor is looked at here: a device off the list is never opened.
    const TDeviceIdList ids = ActiveDeviceIdList(builtInIds_.c_str());
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(list[i], &descriptor) == 0 &&
            ids.Matches(descriptor.idVendor, descriptor.idProduct))
            listed.push_back(list[i]);
    }
    return listed;
}

uint32_t TUsbSession::CountListedDevices() {
    libusb_device **list = nullptr;
    int error = 0;
    // An enumeration error gives a count of 0, because the vector is empty.
    const auto count = static_cast<uint32_t>(ListedDevices(list, error).size());
    if (list != nullptr)
        libusb_free_device_list(list, 1);
    return count;
}

uint32_t TUsbSession::ResolveOnlyDevice(int &errnoValue) {
    // A list in which nothing parses would find no device while one is attached.
    if (!DeviceIdVariableUsable()) {
        errnoValue = EINVAL;
        return DAVLUX_NO_DEVICE;
    }
    libusb_device **list = nullptr;
    int error = 0;
    const std::vector<libusb_device *> matching = ListedDevices(list, error);
    if (error != 0) {
        // ListedDevices returns libusb codes; OpenErrno turns them into errno values for the
        // caller.
        errnoValue = OpenErrno(error);
        return DAVLUX_NO_DEVICE;
    }
    uint32_t result = DAVLUX_NO_DEVICE;
    if (matching.empty()) {
        errnoValue = DAVLUX_ERRNO_NO_DEVICE;
    } else if (matching.size() > 1) {
        errnoValue = DAVLUX_ERRNO_TOO_MANY;
    } else {
        // A device already open in a slot is reported again at that index rather than opened a
        // second time.
        for (uint32_t index = 0; index < DAVLUX_DEVICE_SLOTS; ++index)
            if (slots_[index] != nullptr && libusb_get_device(slots_[index]) == matching.front())
                result = index;
        if (result == DAVLUX_NO_DEVICE) {
            const uint32_t slot = FreeSlot();
            libusb_device_handle *handle = nullptr;
            if (slot == DAVLUX_NO_DEVICE) {
                errnoValue = EMFILE;
            } else if (const int openError = libusb_open(matching.front(), &handle); openError != 0) {
                errnoValue = OpenErrno(openError);
            } else {
                slots_[slot] = handle;
                result = slot;
            }
        }
    }
    // The list is freed on every path after a successful enumeration; an opened handle holds its
    // own reference to its device.
    libusb_free_device_list(list, 1);
    return result;
}

libusb_device_handle *TUsbSession::Handle(uint32_t index) const {
    return index < DAVLUX_DEVICE_SLOTS ? slots_[index] : nullptr;
}

// Closing frees the slot for FreeSlot, and a second Close of the same index returns false.
bool TUsbSession::Close(uint32_t index) {
    libusb_device_handle *handle = Handle(index);
    if (handle == nullptr)
        return false;
    libusb_close(handle);
    slots_[index] = nullptr;
    return true;
}

// Returns the lowest free index, so indexes are reused after Close: with slots 0 and 2 open, the
// next device gets 1.
uint32_t TUsbSession::FreeSlot() const {
    for (uint32_t index = 0; index < DAVLUX_DEVICE_SLOTS; ++index)
        if (slots_[index] == nullptr)
            return index;
    return DAVLUX_NO_DEVICE;
}
