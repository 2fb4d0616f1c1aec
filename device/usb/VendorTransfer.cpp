/*
 * Checks a vendor request's size and EEPROM range, then carries it as a run of control transfers
 * of at most MaxTransferBytes each. For the EEPROM request, the address advances with each piece.
 * The first failed or short piece stops the request.
 */
#include "device/usb/VendorTransfer.h"

#include "device/davlux.h"
#include "device/DeviceNumbers.h"
#include "device/usb/UsbStatus.h"

#include <algorithm>
#include <libusb.h>

namespace {

constexpr uint8_t EepromRequest = EEPROMRequest;
constexpr uint32_t EepromBytes = EEPROMSize;
// One request carries at most the whole EEPROM.
constexpr uint32_t MaxRequestBytes = EEPROMSize;

} // namespace

uint32_t CheckVendorRequest(uint8_t request, uint16_t value, uint32_t size) {
    if (size > MaxRequestBytes)
        return DAVLUX_STATUS_INVALID_PARAMETER;
    // Only the EEPROM request is known to split by address, so any other request above 4096 bytes
    // is refused rather than cut.
    if (request != EepromRequest && size > MaxTransferBytes)
        return DAVLUX_STATUS_INVALID_PARAMETER;
    // Widened to 32 bits so the sum cannot wrap: value 8000 with size 200 gives 8200, which is
    // above 8192 and is refused.
    if (request == EepromRequest && uint32_t{value} + size > EepromBytes)
        return DAVLUX_STATUS_INVALID_PARAMETER;
    return DAVLUX_STATUS_OK;
}

uint32_t VendorTransfer(libusb_device_handle *handle, TDirection direction, uint8_t request, uint16_t value,
                        uint16_t indexField, uint8_t *data, uint32_t size, uint32_t &done) {
    const uint8_t requestType =
        static_cast<uint8_t>((direction == TDirection::In ? LIBUSB_ENDPOINT_IN : LIBUSB_ENDPOINT_OUT) |
                             LIBUSB_REQUEST_TYPE_VENDOR | LIBUSB_RECIPIENT_DEVICE);
    done = 0;
    // A request of no data bytes is still one transfer.
    do {
        // Example: 8192 bytes at address 0 go as two pieces, 4096 bytes at value 0 and 4096 bytes
        // at value 4096.
        const uint32_t piece = std::min(size - done, MaxTransferBytes);
        const uint16_t pieceValue = request == EepromRequest ? static_cast<uint16_t>(value + done) : value;
        const int carried = libusb_control_transfer(handle, requestType, request, pieceValue, indexField, data + done,
                                                    static_cast<uint16_t>(piece), TransferTimeoutMs(piece));
        if (carried < 0)
            return TransferStatus(carried);
        done += static_cast<uint32_t>(carried);
        // done already includes this piece's bytes, so the caller learns how far a cut-short
        // request got.
        if (static_cast<uint32_t>(carried) < piece)
            return direction == TDirection::In ? DAVLUX_STATUS_READ_FAULT : DAVLUX_STATUS_WRITE_FAULT;
    } while (done < size);
    return DAVLUX_STATUS_OK;
}
