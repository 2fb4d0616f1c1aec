#include "AtomicFile.h"
#include "Commands.h"
#include "ConsoleDevice.h"
#include "DisplayText.h"
#include "EepromAccess.h"
#include "ExitStatus.h"

#include <cstdio>

int RunDump(const TDumpOptions &options) {
    TVendorLibrary library;
    TDeviceData record;
    THeldDevice device(library, record);
    if (const int status = BindAndOpenDevice(library, device, options.Wait))
        return status;

    std::vector<uint8_t> image;
    TEepromFailure failure;
    // Unlike the window's dump, a short read is a failure here: a file or pipe would show the
    // missing bytes as zeros that the device never held.
    if (!device.ReadImage(image, "dump", failure)) {
        std::fprintf(stderr, "%s\n", failure.Line.c_str());
        return ExitFailed;
    }
    const std::string hexLine = BytesToHex(image.data(), image.size());
    if (options.OutputPath.empty()) {
        std::printf("%s\n", hexLine.c_str());
        return ExitDone;
    }
    const std::string contents =
        options.Format == TDumpFormat::Hex ? hexLine + "\n" : std::string(image.begin(), image.end());
    std::string error;
    if (!WriteFileAtomically(options.OutputPath, contents, true, error)) {
        std::fprintf(stderr, "vorlix-cli: %s\n", error.c_str());
        return ExitFailed;
    }
    return ExitDone;
}
