#pragma once

#include "DynamicLibrary.h"
#include "ThreadLastError.h"
#include "davlux.h"

#include <cstdint>
#include <string>

// The vendor USB library bound by name: six required entries and the optional
// DAVLUX_CloseDevice. The calls pass straight through; statuses are the library's.
class TVendorLibrary {
public:
    // The library's file name for the system loader.
#ifdef _WIN32
    static constexpr const char *FileName = "DAVLUX.dll";
#else
    static constexpr const char *FileName = "libdavlux.so";
#endif

    // Opens the library and binds its entries. On failure nothing stays bound and error
    // names the library and, where one is missing, the entry.
    bool Bind(const std::string &fileName, std::string &error);
    void Unbind();
    bool IsBound() const { return LibraryHandle.IsOpen(); }
    // Whether the last Bind failed because the loader found no library it could load (rather
    // than one that lacks an entry).
    bool LoadFailed() const { return loadFailed_; }
    bool HasCloseDevice() const { return CloseDeviceEntry != nullptr; }
    // Where the loader found the bound library.
    std::string FilePath() const { return LibraryHandle.FilePath(); }

    uint32_t ResolveDeviceIndex(uint32_t index) const;
    uint32_t QueryDeviceInfo(uint32_t index, uint32_t *nameSize, char *name) const;
    uint32_t GetDeviceSerialNumber(uint32_t index, uint64_t *serial) const;
    uint32_t GenericVendorRead(uint32_t index, uint8_t request, uint16_t value, uint16_t indexField,
                               uint32_t *size, uint8_t *buffer) const;
    uint32_t GenericVendorWrite(uint32_t index, uint8_t request, uint16_t value, uint16_t indexField,
                                uint32_t size, const uint8_t *data) const;
    uint32_t GetDevices() const;
    // Calls DAVLUX_CloseDevice when the library has it; returns its result, else 0.
    uint32_t CloseDevice(uint32_t index) const;

private:
    TDynamicLibrary LibraryHandle;
    ResolveDeviceIndexFn resolveDeviceIndex_ = nullptr;
    QueryDeviceInfoFn queryDeviceInfo_ = nullptr;
    GetDeviceSerialNumberFn getDeviceSerialNumber_ = nullptr;
    GenericVendorReadFn genericVendorRead_ = nullptr;
    GenericVendorWriteFn genericVendorWrite_ = nullptr;
    GetDevicesFn getDevices_ = nullptr;
    CloseDeviceFn CloseDeviceEntry = nullptr;
    bool loadFailed_ = false;
};
