#include "ConsoleDevice.h"

#include "DeviceIdentity.h"
#include "ExitStatus.h"
#include "StopSignal.h"

#include <cstdio>

int BindVendorLibrary(TVendorLibrary &library) {
    std::string error;
    if (library.Bind(TVendorLibrary::FileName, error))
        return ExitDone;
    std::fprintf(stderr, "vorlix-cli: %s\n", error.c_str());
    return ExitBinding;
}

int OpenDevice(const TVendorLibrary &library, TWaitTime wait, TDeviceData &device) {
    const std::optional<uint32_t> index = DetectOnConsole(library, wait);
    if (!index)
        return StopSignalled() ? ExitStopped : ExitDetection;
    ReadDeviceIdentity(library, *index, device);
    return ExitDone;
}

int BindAndOpenDevice(TVendorLibrary &library, TWaitTime wait, TDeviceData &device) {
    if (const int status = BindVendorLibrary(library))
        return status;
    return OpenDevice(library, wait, device);
}

void PrintIdentityLines(const TDeviceData &device) {
    std::printf("Found %s\nSN: %s\nEEPROM Mode: %s\n", device.DeviceName.c_str(), device.SerialText.c_str(),
                device.ModeText.c_str());
    std::fflush(stdout);
}
