#pragma once

// A second program on the same simulated device: a copy of the simulated libdavlux.so under a
// path of its own, loaded beside the library under test, so that it keeps simulator state of
// its own as another process would. It reads the same VORLIX_SIM_* settings.

#include "device/davlux.h"

#include <string>

class TOtherProgram {
public:
    TOtherProgram();
    ~TOtherProgram();
    TOtherProgram(const TOtherProgram &) = delete;
    TOtherProgram &operator=(const TOtherProgram &) = delete;

    // Empty when the copy was made and loaded.
    const std::string &SetupError() const { return error_; }
    // Unloads the copy, as the other program's exit would.
    void Unload();

    ResolveDeviceIndexFn ResolveDeviceIndex = nullptr;
    GetDevicesFn GetDevices = nullptr;
    CloseDeviceFn CloseDevice = nullptr;
    GenericVendorReadFn GenericVendorRead = nullptr;
    GenericVendorWriteFn GenericVendorWrite = nullptr;

private:
    std::string folder_;
    std::string error_;
    void *handle_ = nullptr;
};
