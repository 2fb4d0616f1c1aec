/*
 * Runs the restore command. The backup file must hold exactly EEPROMSize bytes before the vendor
 * library is loaded or the device opened. RunOnDevice then drives the restore of the chosen
 * regions, and its exit status is the command's.
 */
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
    TDeviceData device;
    // A nonzero status from binding or opening ends the command with that same status, before any
    // region is touched.
    if (const int status = BindAndOpenDevice(library, options.Wait, device))
        return status;
    const TDeviceRun run = RunOnDevice(
        library, device, "restore", "restored", options.Regions, 1, options.ReportPath,
        [&](TConsolePanes &panes, TErasureReport &, std::string &) {
            return RestoreCheckedRegions(panes, library, device.DeviceIndex, image, device.SerialText,
                                         device.ModeText);
        });
    return run.ExitStatus;
}
