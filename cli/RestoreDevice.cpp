#include "Commands.h"
#include "ConsoleDevice.h"
#include "DeviceRun.h"
#include "EepromMap.h"
#include "ExitStatus.h"
#include "RestoreCommand.h"

#include "FileSystem.h"

#include <cstdio>

int RunRestore(const TRestoreOptions &options) {
    // The image is checked before anything touches the device.
    std::string bytes;
    std::string error;
    if (!ReadWholeFile(options.ImagePath, bytes, error)) {
        std::fprintf(stderr, "vorlix-cli: %s: %s\n", options.ImagePath.c_str(), error.c_str());
        return ExitUsage;
    }
    if (bytes.size() != EEPROMSize) {
        std::fprintf(stderr, "vorlix-cli: %s holds %lld bytes, not %u; nothing was written\n",
                     options.ImagePath.c_str(), static_cast<long long>(bytes.size()), EEPROMSize);
        return ExitUsage;
    }
    const std::vector<uint8_t> image(bytes.begin(), bytes.end());

    TVendorLibrary library;
    TDeviceData record;
    THeldDevice device(library, record);
    if (const int status = BindAndOpenDevice(library, device, options.Wait))
        return status;
    const TDeviceRun run = RunOnDevice(device, "restore", "restored", options.Regions, RestorePassCount,
                                       options.ReportPath,
                                       [&](TConsolePanes &panes, TErasureReport &, std::string &) {
                                           return device.Restore(panes, image);
                                       });
    return run.ExitStatus;
}
