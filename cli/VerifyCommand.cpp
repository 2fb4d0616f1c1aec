/*
 * Checks that the device's EEPROM holds the bytes of a restore image. The file is read first, so
 * an unusable one ends the run before any device is opened. Then the device is bound, opened and
 * read whole, and the two images are compared byte by byte over the chosen regions, stopping at
 * the first difference.
 */
#include "cli/Commands.h"
#include "cli/ConsoleDevice.h"
#include "cli/ConsoleOutput.h"
#include "cli/DeviceRun.h"
#include "cli/ExitStatus.h"
#include "cli/RestoreImage.h"
#include "eeprom/EepromAccess.h"
#include "eeprom/RegionTable.h"
#include "text/DisplayText.h"

#include <cstdio>

int RunVerify(const TVerifyOptions &options) {
    const TRestoreImage file = ReadRestoreImage(options.ImagePath);
    if (!file.Usable) {
        std::fprintf(stderr, "vorlix-cli: %s\n", file.Problem.c_str());
        return ExitUsage;
    }
    TVendorLibrary library;
    TDeviceData record;
    THeldDevice device(library, record);
    // A nonzero status from binding or opening the device becomes the run's exit status.
    if (const int status = BindAndOpenDevice(library, device, options.Wait))
        return status;
    PrintIdentityLines(device);
    std::vector<uint8_t> current;
    TEepromFailure failure;
    if (!device.ReadImage(current, "verify", failure)) {
        WriteOut(failure.Line + "\n");
        return ExitFailed;
    }
    // The regions in the map's order; without --regions, the whole EEPROM.
    for (const TRegionEntry &entry : RegionTable) {
        if (!options.Regions.empty() && options.Regions.count(entry.Box) == 0)
            continue;
        for (uint32_t address = entry.Region.Address; address < uint32_t{entry.Region.Address} + entry.Region.Length;
             ++address) {
            if (current[address] == file.Bytes[address])
                continue;
            WriteOut("verify failed at " + HexText(address, 4) + ": the device holds " +
                     HexText(current[address], 2) + ", " + options.ImagePath + " holds " +
                     HexText(file.Bytes[address], 2) + "\n");
            return ExitFailed;
        }
    }
    WriteOut(std::string("The device holds the bytes of ") + options.ImagePath + ".\n");
    // Even with every byte equal, a failed write of the output makes the run fail.
    return OutputFailed() ? ExitFailed : ExitDone;
}
