/*
 * Maps libusb error codes to the library's status values and to errno values, and sizes control
 * transfer timeouts. TransferStatus handles failed transfers, and OpenErrno handles failed opens
 * and enumerations. Each folds every code it does not name into one general value.
 */
#include "device/usb/UsbStatus.h"

#include "device/davlux.h"

#include <cerrno>
#include <libusb.h>

uint32_t TransferStatus(int error) {
    switch (error) {
    case LIBUSB_ERROR_NO_DEVICE:
    case LIBUSB_ERROR_NOT_FOUND:
        return DAVLUX_STATUS_NOT_CONNECTED;
    case LIBUSB_ERROR_TIMEOUT:
        return DAVLUX_STATUS_TIMEOUT;
    case LIBUSB_ERROR_INVALID_PARAM:
        return DAVLUX_STATUS_INVALID_PARAMETER;
    case LIBUSB_ERROR_OVERFLOW:
        return DAVLUX_STATUS_READ_FAULT;
    default: // stall, I/O error, no memory, interrupted...
        return DAVLUX_STATUS_GEN_FAILURE;
    }
}

int OpenErrno(int error) {
    switch (error) {
    case LIBUSB_ERROR_ACCESS:
        return EACCES;
    case LIBUSB_ERROR_BUSY:
        return EBUSY;
    case LIBUSB_ERROR_NO_DEVICE:
    case LIBUSB_ERROR_NOT_FOUND:
        return ENODEV;
    case LIBUSB_ERROR_NO_MEM:
        return ENOMEM;
    case LIBUSB_ERROR_NOT_SUPPORTED:
        return ENOSYS;
    default:
        return EIO;
    }
}

// Allows 2000 ms plus 10 ms for each started 8-byte page. For 255 bytes that is 32 pages, so 2320
// ms; 0 bytes gives 2000 ms.
unsigned TransferTimeoutMs(uint32_t dataBytes) {
    constexpr unsigned BaseMs = 2000;
    constexpr uint32_t SmallestPageBytes = 8;
    constexpr unsigned PageWriteMs = 10;
    const uint32_t pages = (dataBytes + SmallestPageBytes - 1) / SmallestPageBytes;
    return BaseMs + pages * PageWriteMs;
}
