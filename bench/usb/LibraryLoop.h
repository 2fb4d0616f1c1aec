#pragma once

#include "bench/usb/Workload.h"
#include "device/VendorLibrary.h"

#include <string>

// The transfers made through our libdavlux.so, bound as the program binds it.
class TLibraryAccess : public TEepromAccess {
public:
    // Binds the library at fileName and opens the only device; error says what failed.
    bool Open(const std::string &fileName, std::string &error);
    bool Read(uint16_t address, uint32_t length, uint8_t *buffer) override;
    bool Write(uint16_t address, uint32_t length, const uint8_t *data) override;
    // What the batch does on each poll while it waits: lets go of the device, rescans the bus
    // and resolves the only device again.
    bool Rescan();

private:
    TVendorLibrary library_;
    uint32_t index_ = DAVLUX_NO_DEVICE;
};
