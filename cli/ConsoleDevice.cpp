/*
 * Binds the vendor library and finds the device for a console command, turning each failure into
 * an exit status. BindAndOpenDevice chains the two and stops at the first nonzero status.
 */
#include "cli/ConsoleDevice.h"

#include "cli/ConsoleOutput.h"
#include "cli/ExitStatus.h"
#include "cli/StopSignal.h"

#include <cstdio>

int BindVendorLibrary(TVendorLibrary &library) {
    std::string error;
    if (library.Bind(TVendorLibrary::FileName, error))
        return ExitDone;
    std::fprintf(stderr, "vorlix-cli: %s\n", error.c_str());
    return ExitBinding;
}

int OpenDevice(THeldDevice &device, TWaitTime wait) {
    const std::optional<uint32_t> index = DetectOnConsole(device.Library(), wait);
    if (!index)
        return StopSignalled() ? StoppedExitStatus() : ExitDetection;
    device.Adopt(*index);
    return ExitDone;
}

int BindAndOpenDevice(TVendorLibrary &library, THeldDevice &device, TWaitTime wait) {
    if (const int status = BindVendorLibrary(library))
        return status;
    return OpenDevice(device, wait);
}

void PrintIdentityLines(const THeldDevice &device) {
    std::string lines;
    for (const std::string &line : device.IdentityLines())
        lines += line + "\n";
    WriteOut(lines);
}
