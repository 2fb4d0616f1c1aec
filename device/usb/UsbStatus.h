#pragma once

// How libusb's results become the library's answers: a DAVLUX_STATUS_* code for a transfer,
// an errno value for a device that could not be chosen or opened. README.md carries both tables.

#include <cstdint>

// Status of a transfer that failed with libusb error code error (a negative LIBUSB_ERROR_*).
uint32_t TransferStatus(int error);

// errno for ResolveDeviceIndex when libusb could not start or open the device.
int OpenErrno(int error);

// errno for an argument that names no device ResolveDeviceIndex can answer for.
constexpr int UnknownIndexErrno = 22; // EINVAL

// Longest data stage that Linux usbfs carries in one control transfer.
constexpr uint32_t MaxTransferBytes = 4096;

// Milliseconds one control transfer of dataBytes may take. An EEPROM writes a page of a few
// bytes in up to several milliseconds before the device completes the status stage, so a
// 4096-byte write may need seconds; the allowance is generous for the smallest pages.
unsigned TransferTimeoutMs(uint32_t dataBytes);
