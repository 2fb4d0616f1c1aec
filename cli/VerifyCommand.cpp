#include "Commands.h"
#include "ConsoleDevice.h"
#include "ConsoleOutput.h"
#include "DeviceRun.h"
#include "DisplayText.h"
#include "EepromAccess.h"
#include "ExitStatus.h"
#include "RegionTable.h"
#include "RestoreImage.h"

#include <cstdio>

int RunVerify(const TVerifyOptions &options) {
    const TRestoreImage file = ReadRestoreImage(options.ImagePath);
    if (!file.Usable) {
        std::fprintf(stderr, "vorlix-cli: %s\n", file.Problem.c_str());
        return ExitUsage;
    }
    TVendorLibrary library;
    TDeviceData device;
    if (const int status = BindAndOpenDevice(library, options.Wait, device))
        return status;
    PrintIdentityLines(device);
    std::vector<uint8_t> current;
    TEepromFailure failure;
    if (!ReadWholeEeprom({library, device.DeviceIndex}, current, "verify", failure)) {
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
    return OutputFailed() ? ExitFailed : ExitDone;
}
