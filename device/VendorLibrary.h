#pragma once

#include "device/davlux.h"
#include "device/DynamicLibrary.h"
#include "device/EntryCall.h"
#include "device/ThreadLastError.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// The names under which a library may export an entry whose arguments take argumentBytes on the
// stack, in the order they are tried: the plain name, then, where decorated is set (32-bit
// x86), the __stdcall decorations Name@N (as GNU tools write them) and _Name@N (Microsoft's).
std::vector<std::string> EntryExportNames(const std::string &name, uint32_t argumentBytes, bool decorated);

// The vendor USB library bound by name: six required entries and the optional
// DAVLUX_CloseDevice. The calls pass straight through; statuses are the library's. On 32-bit
// x86 each entry is found by its plain or its decorated name and called so that __stdcall and
// __cdecl both work (EntryCall.h).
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
    // On 32-bit x86: the convention the library's first call with arguments showed (Unknown
    // before it). Elsewhere always Unknown: there is only the platform's one.
    TCallingConvention CallingConvention() const { return convention_.load(); }

    uint32_t ResolveDeviceIndex(uint32_t index) const;
    uint32_t QueryDeviceInfo(uint32_t index, uint32_t *nameSize, char *name) const;
    uint32_t GetDeviceSerialNumber(uint32_t index, uint64_t *serial) const;
    uint32_t GenericVendorRead(uint32_t index, uint8_t request, uint16_t value, uint16_t indexField, uint32_t *size,
                               uint8_t *buffer) const;
    uint32_t GenericVendorWrite(uint32_t index, uint8_t request, uint16_t value, uint16_t indexField, uint32_t size,
                                const uint8_t *data) const;
    uint32_t GetDevices() const;
    // Calls DAVLUX_CloseDevice when the library has it; returns its result, else 0.
    uint32_t CloseDevice(uint32_t index) const;

private:
    template <typename Fn, typename... Args> uint32_t Call(void *entry, Args... args) const;

    TDynamicLibrary LibraryHandle;
    void *resolveDeviceIndex_ = nullptr;
    void *queryDeviceInfo_ = nullptr;
    void *getDeviceSerialNumber_ = nullptr;
    void *genericVendorRead_ = nullptr;
    void *genericVendorWrite_ = nullptr;
    void *getDevices_ = nullptr;
    void *CloseDeviceEntry = nullptr;
    mutable std::atomic<TCallingConvention> convention_{TCallingConvention::Unknown};
    bool loadFailed_ = false;
};
