// The library's C entries over libusb. Every entry takes one lock, so calls from several
// threads are carried out one at a time.

#include "device/davlux.h"
#include "device/usb/StringDescriptor.h"
#include "device/usb/UsbSession.h"
#include "device/usb/UsbStatus.h"
#include "device/usb/VendorTransfer.h"

#include <cerrno>
#include <cstring>
#include <libusb.h>
#include <mutex>

namespace {

// One lock serves every entry below. TUsbSession has no lock of its own, so its slots and context
// are only touched while this is held.
std::mutex SessionLock;

// Built on first use with the id list fixed at build time. As a function-local static it is
// destroyed at exit, and its destructor closes open handles and the context.
TUsbSession &Session() {
    static TUsbSession session(DAVLUX_BUILT_IN_DEVICE_IDS);
    return session;
}

// Upper bound on the name bytes written, whatever larger size the caller claims.
constexpr uint32_t MaxNameCharacters = 260;

// The descriptor is value-initialised and its status is not checked, so any string index left at 0
// reads as no string in ReadStringDescriptor.
libusb_device_descriptor DescriptorOf(libusb_device_handle *handle) {
    libusb_device_descriptor descriptor{};
    libusb_get_device_descriptor(libusb_get_device(handle), &descriptor);
    return descriptor;
}

} // namespace

extern "C" {

// DAVLUX_ONLY_DEVICE finds or opens the single listed device; any other index must already be
// open. On failure, errno carries the session's reason in the first case and UnknownIndexErrno in
// the second.
uint32_t ResolveDeviceIndex(uint32_t index) {
    int errnoValue = 0;
    uint32_t result = DAVLUX_NO_DEVICE;
    {
        std::lock_guard<std::mutex> lock(SessionLock);
        if (index == DAVLUX_ONLY_DEVICE)
            result = Session().ResolveOnlyDevice(errnoValue);
        else if (Session().Handle(index) != nullptr)
            result = index;
        else
            errnoValue = UnknownIndexErrno;
    }
    // Set last: the caller reads errno right after the call.
    if (result == DAVLUX_NO_DEVICE)
        errno = errnoValue;
    return result;
}

// On entry *nameSize is the buffer size; on return it is the number of characters copied, and 0 if
// the string read fails.
uint32_t QueryDeviceInfo(uint32_t index, void *, uint32_t *nameSize, char *name, void *, void *) {
    std::lock_guard<std::mutex> lock(SessionLock);
    libusb_device_handle *handle = Session().Handle(index);
    if (handle == nullptr)
        return DAVLUX_STATUS_INVALID_HANDLE;
    if (nameSize == nullptr || name == nullptr)
        return DAVLUX_STATUS_INVALID_PARAMETER;
    std::string product;
    if (const int error = ReadStringDescriptor(handle, DescriptorOf(handle).iProduct, product); error != 0) {
        *nameSize = 0;
        return TransferStatus(error);
    }
    // The name gets no terminator when it fills the capacity. With *nameSize 5 and product
    // "Sensor-X", "Senso" is copied, no '\0' follows, and *nameSize becomes 5. A shorter name gets
    // a '\0' that is not counted.
    const uint32_t capacity = std::min(*nameSize, MaxNameCharacters);
    const auto length = static_cast<uint32_t>(std::min<std::size_t>(product.size(), capacity));
    std::memcpy(name, product.data(), length);
    if (length < capacity)
        name[length] = '\0';
    *nameSize = length;
    return DAVLUX_STATUS_OK;
}

// *serial is zeroed before the read, so any failure after the parameter checks leaves it 0.
uint32_t GetDeviceSerialNumber(uint32_t index, uint64_t *serial) {
    std::lock_guard<std::mutex> lock(SessionLock);
    libusb_device_handle *handle = Session().Handle(index);
    if (handle == nullptr)
        return DAVLUX_STATUS_INVALID_HANDLE;
    if (serial == nullptr)
        return DAVLUX_STATUS_INVALID_PARAMETER;
    *serial = 0;
    std::string text;
    if (const int error = ReadStringDescriptor(handle, DescriptorOf(handle).iSerialNumber, text); error != 0)
        return TransferStatus(error);
    // No serial string, or one that is not hexadecimal: the device gave no usable number.
    return ParseHexSerial(text, *serial) ? DAVLUX_STATUS_OK : DAVLUX_STATUS_READ_FAULT;
}

// *size is the buffer length on entry and the received count on return, or 0 when a check fails. A
// null buffer is accepted only for a zero-length read.
uint32_t GenericVendorRead(uint32_t index, uint8_t request, uint16_t value, uint16_t indexField, uint32_t *size,
                           uint8_t *buffer) {
    std::lock_guard<std::mutex> lock(SessionLock);
    libusb_device_handle *handle = Session().Handle(index);
    if (handle == nullptr)
        return DAVLUX_STATUS_INVALID_HANDLE;
    if (size == nullptr)
        return DAVLUX_STATUS_INVALID_PARAMETER;
    uint32_t status =
        buffer == nullptr && *size != 0 ? DAVLUX_STATUS_INVALID_PARAMETER : CheckVendorRequest(request, value, *size);
    if (status != DAVLUX_STATUS_OK) {
        *size = 0;
        return status;
    }
    uint32_t done = 0;
    // *size takes whatever count VendorTransfer reports, even when the status is a failure.
    status = VendorTransfer(handle, TDirection::In, request, value, indexField, buffer, *size, done);
    *size = done;
    return status;
}

// Makes the same checks as the read, but size is passed by value, so no count of bytes written
// reaches the caller.
uint32_t GenericVendorWrite(uint32_t index, uint8_t request, uint16_t value, uint16_t indexField, uint32_t size,
                            const uint8_t *data) {
    std::lock_guard<std::mutex> lock(SessionLock);
    libusb_device_handle *handle = Session().Handle(index);
    if (handle == nullptr)
        return DAVLUX_STATUS_INVALID_HANDLE;
    if (data == nullptr && size != 0)
        return DAVLUX_STATUS_INVALID_PARAMETER;
    if (const uint32_t status = CheckVendorRequest(request, value, size); status != DAVLUX_STATUS_OK)
        return status;
    uint32_t done = 0;
    // libusb takes one buffer for both directions; an OUT transfer only reads it.
    return VendorTransfer(handle, TDirection::Out, request, value, indexField, const_cast<uint8_t *>(data), size, done);
}

// Rescan drops the context when nothing is open, so the count then comes from a fresh enumeration.
// With a device open, the existing context's list is used.
uint32_t GetDevices(void) {
    std::lock_guard<std::mutex> lock(SessionLock);
    Session().Rescan();
    return Session().CountListedDevices();
}

// An index that is out of range, never opened or already closed gives INVALID_HANDLE; a closed
// slot is free for the next open.
uint32_t DAVLUX_CloseDevice(uint32_t index) {
    std::lock_guard<std::mutex> lock(SessionLock);
    return Session().Close(index) ? DAVLUX_STATUS_OK : DAVLUX_STATUS_INVALID_HANDLE;
}

} // extern "C"
