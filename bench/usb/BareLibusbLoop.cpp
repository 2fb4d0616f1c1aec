/*
 * Reaches the EEPROM with plain libusb vendor control transfers. The constructor sets up a private
 * context and opens the device. Read and Write choose the direction and share Transfer, and the
 * destructor closes the handle before ending the context.
 */
#include "bench/usb/BareLibusbLoop.h"

#include <algorithm>
#include <libusb.h>

TBareLibusbAccess::TBareLibusbAccess(uint16_t vendorId, uint16_t productId) {
    // On a failed init the context is nulled so the destructor skips libusb_exit; handle_ stays
    // null and IsOpen reports false.
    if (libusb_init(&context_) != 0) {
        context_ = nullptr;
        return;
    }
    handle_ = libusb_open_device_with_vid_pid(context_, vendorId, productId);
}

TBareLibusbAccess::~TBareLibusbAccess() {
    if (handle_ != nullptr)
        libusb_close(handle_);
    if (context_ != nullptr)
        libusb_exit(context_);
}

bool TBareLibusbAccess::Transfer(uint8_t requestType, uint16_t address, uint32_t length, uint8_t *data) {
    for (uint32_t done = 0; done < length;) {
        const uint32_t piece = std::min(length - done, MaxTransferBytes);
        const int carried =
            libusb_control_transfer(handle_, requestType, EepromRequest, static_cast<uint16_t>(address + done), 0,
                                    data + done, static_cast<uint16_t>(piece), 10000);
        // A negative libusb error code or a short transfer ends the whole request as false; 8192
        // bytes go as two 4096-byte pieces.
        if (carried != static_cast<int>(piece))
            return false;
        done += piece;
    }
    return true;
}

bool TBareLibusbAccess::Read(uint16_t address, uint32_t length, uint8_t *buffer) {
    return Transfer(LIBUSB_ENDPOINT_IN | LIBUSB_REQUEST_TYPE_VENDOR | LIBUSB_RECIPIENT_DEVICE, address, length, buffer);
}

bool TBareLibusbAccess::Write(uint16_t address, uint32_t length, const uint8_t *data) {
    return Transfer(LIBUSB_ENDPOINT_OUT | LIBUSB_REQUEST_TYPE_VENDOR | LIBUSB_RECIPIENT_DEVICE, address, length,
                    const_cast<uint8_t *>(data));
}
