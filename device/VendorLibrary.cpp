#include "VendorLibrary.h"

namespace {

template <typename Fn>
bool BindEntry(const TDynamicLibrary &library, const char *name, Fn &entry) {
    entry = reinterpret_cast<Fn>(library.Entry(name));
    return entry != nullptr;
}

} // namespace

bool TVendorLibrary::Bind(const std::string &fileName, std::string &error) {
    Unbind();
    std::string loadError;
    loadFailed_ = !LibraryHandle.Open(fileName, loadError);
    if (loadFailed_) {
        error = "The vendor USB library " + fileName + " could not be loaded: " + loadError;
        return false;
    }
    const char *missing = nullptr;
    if (!BindEntry(LibraryHandle, "ResolveDeviceIndex", resolveDeviceIndex_))
        missing = "ResolveDeviceIndex";
    else if (!BindEntry(LibraryHandle, "QueryDeviceInfo", queryDeviceInfo_))
        missing = "QueryDeviceInfo";
    else if (!BindEntry(LibraryHandle, "GetDeviceSerialNumber", getDeviceSerialNumber_))
        missing = "GetDeviceSerialNumber";
    else if (!BindEntry(LibraryHandle, "GenericVendorRead", genericVendorRead_))
        missing = "GenericVendorRead";
    else if (!BindEntry(LibraryHandle, "GenericVendorWrite", genericVendorWrite_))
        missing = "GenericVendorWrite";
    else if (!BindEntry(LibraryHandle, "GetDevices", getDevices_))
        missing = "GetDevices";
    if (missing != nullptr) {
        error = std::string("The vendor USB library ") + fileName + " lacks the required entry " + missing + ".";
        Unbind();
        return false;
    }
    BindEntry(LibraryHandle, "DAVLUX_CloseDevice", CloseDeviceEntry);
    return true;
}

void TVendorLibrary::Unbind() {
    LibraryHandle.Close();
    resolveDeviceIndex_ = nullptr;
    queryDeviceInfo_ = nullptr;
    getDeviceSerialNumber_ = nullptr;
    genericVendorRead_ = nullptr;
    genericVendorWrite_ = nullptr;
    getDevices_ = nullptr;
    CloseDeviceEntry = nullptr;
}

uint32_t TVendorLibrary::ResolveDeviceIndex(uint32_t index) const { return resolveDeviceIndex_(index); }

uint32_t TVendorLibrary::QueryDeviceInfo(uint32_t index, uint32_t *nameSize, char *name) const {
    return queryDeviceInfo_(index, nullptr, nameSize, name, nullptr, nullptr);
}

uint32_t TVendorLibrary::GetDeviceSerialNumber(uint32_t index, uint64_t *serial) const {
    return getDeviceSerialNumber_(index, serial);
}

uint32_t TVendorLibrary::GenericVendorRead(uint32_t index, uint8_t request, uint16_t value, uint16_t indexField,
                                           uint32_t *size, uint8_t *buffer) const {
    return genericVendorRead_(index, request, value, indexField, size, buffer);
}

uint32_t TVendorLibrary::GenericVendorWrite(uint32_t index, uint8_t request, uint16_t value, uint16_t indexField,
                                            uint32_t size, const uint8_t *data) const {
    return genericVendorWrite_(index, request, value, indexField, size, data);
}

uint32_t TVendorLibrary::GetDevices() const { return getDevices_(); }

uint32_t TVendorLibrary::CloseDevice(uint32_t index) const {
    return CloseDeviceEntry != nullptr ? CloseDeviceEntry(index) : 0;
}
