#pragma once

// A vendor request of up to 8192 data bytes, carried as control transfers of at most
// MaxTransferBytes each.

#include <cstdint>

struct libusb_device_handle;

enum class TDirection { In, Out };

// Checks a request before any transfer: at most 8192 bytes; a request other than the EEPROM
// request must fit one transfer (how to split it is unknown); an EEPROM request must stay
// inside the EEPROM. Returns DAVLUX_STATUS_OK or DAVLUX_STATUS_INVALID_PARAMETER.
uint32_t CheckVendorRequest(uint8_t request, uint16_t value, uint32_t size);

// Sends the request in pieces; for the EEPROM request the value field (the EEPROM address)
// advances by the bytes already carried. done receives the data bytes carried. A piece the
// device cuts short ends the request with DAVLUX_STATUS_READ_FAULT or _WRITE_FAULT.
uint32_t VendorTransfer(libusb_device_handle *handle, TDirection direction, uint8_t request, uint16_t value,
                        uint16_t indexField, uint8_t *data, uint32_t size, uint32_t &done);
