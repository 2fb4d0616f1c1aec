/*
 * Makes the same transfers through TVendorLibrary: Open binds the library and resolves the single
 * device index, which Read, Write and Rescan then use.
 */
#include "bench/usb/LibraryLoop.h"

bool TLibraryAccess::Open(const std::string &fileName, std::string &error) {
    if (!library_.Bind(fileName, error))
        return false;
    index_ = library_.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE);
    if (index_ == DAVLUX_NO_DEVICE) {
        error = "no device: errno " + std::to_string(ThreadLastErrorCode());
        return false;
    }
    return true;
}

bool TLibraryAccess::Read(uint16_t address, uint32_t length, uint8_t *buffer) {
    uint32_t size = length;
    // size goes in as the requested length and is compared afterwards, so a short read counts as a
    // failure.
    return library_.GenericVendorRead(index_, EepromRequest, address, 0, &size, buffer) == DAVLUX_STATUS_OK &&
           size == length;
}

bool TLibraryAccess::Write(uint16_t address, uint32_t length, const uint8_t *data) {
    return library_.GenericVendorWrite(index_, EepromRequest, address, 0, length, data) == DAVLUX_STATUS_OK;
}

bool TLibraryAccess::Rescan() {
    library_.CloseDevice(index_);
    library_.GetDevices();
    index_ = library_.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE);
    return index_ != DAVLUX_NO_DEVICE;
}
