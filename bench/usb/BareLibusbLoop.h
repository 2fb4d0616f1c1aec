#pragma once

#include "bench/usb/Workload.h"

#include <memory>

struct libusb_context;
struct libusb_device_handle;

// The same control transfers made straight with libusb: its own context, the device opened
// by vendor:product id, requests split at 4096 bytes.
class TBareLibusbAccess : public TEepromAccess {
public:
    TBareLibusbAccess(uint16_t vendorId, uint16_t productId);
    ~TBareLibusbAccess() override;
    bool IsOpen() const { return handle_ != nullptr; }
    bool Read(uint16_t address, uint32_t length, uint8_t *buffer) override;
    bool Write(uint16_t address, uint32_t length, const uint8_t *data) override;

private:
    bool Transfer(uint8_t requestType, uint16_t address, uint32_t length, uint8_t *data);
    libusb_context *context_ = nullptr;
    libusb_device_handle *handle_ = nullptr;
};
