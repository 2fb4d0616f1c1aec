#include "ConsoleDevice.h"

#include "ConsoleOutput.h"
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
        return StopSignalled() ? StoppedExitStatus() : ExitDetection;
    ReadDeviceIdentity(library, *index, device);
    return ExitDone;
}

int BindAndOpenDevice(TVendorLibrary &library, TWaitTime wait, TDeviceData &device) {
    if (const int status = BindVendorLibrary(library))
        return status;
    return OpenDevice(library, wait, device);
}

void PrintIdentityLines(const TDeviceData &device) {
    WriteOut("Found " + device.DeviceName + "\nSN: " + device.SerialText + "\nEEPROM Mode: " + device.ModeText + "\n");
}
