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

namespace {

// The regions compared, in the map's order; without --regions, the whole EEPROM.
std::vector<TRegionBox> ComparedRegions(const TVerifyOptions &options) {
    std::vector<TRegionBox> boxes;
    for (const TRegionEntry &entry : RegionTable)
        if (options.Regions.empty() || options.Regions.count(entry.Box) != 0)
            boxes.push_back(entry.Box);
    return boxes;
}

// "bulk, user"
std::string RegionNames(const std::vector<TRegionBox> &boxes) {
    std::string names;
    for (const TRegionBox box : boxes)
        names += (names.empty() ? "" : ", ") + std::string(RegionName(box));
    return names;
}

int RefuseFile(const TRestoreImage &file) {
    std::fprintf(stderr, "vorlix-cli: %s\n", file.Problem.c_str());
    return ExitUsage;
}

} // namespace

int RunVerify(const TVerifyOptions &options) {
    // A file that cannot be an image is refused before any wait for the device.
    const TRestoreImage first = ReadRestoreImage(options.ImagePath);
    if (!first.Usable)
        return RefuseFile(first);
    TVendorLibrary library;
    TDeviceData record;
    THeldDevice device(library, record);
    if (const int status = BindAndOpenDevice(library, device, options.Wait))
        return status;
    // Read again now that the device is held: the file may have been replaced during --wait,
    // and the verdict is about the bytes it holds now.
    const TRestoreImage file = ReadRestoreImage(options.ImagePath);
    if (!file.Usable)
        return RefuseFile(file);
    PrintIdentityLines(device);
    std::vector<uint8_t> current;
    TEepromFailure failure;
    if (!device.ReadImage(current, "verify", failure)) {
        WriteOut(failure.Line + "\n");
        return ExitFailed;
    }
    // Equal bytes of another unit's file are not this unit's backup: whose it is comes first.
    if (const std::string otherUnit = OtherUnitText(file.Bytes, current); !otherUnit.empty())
        WriteOut(otherUnit + "\n");
    const std::vector<TRegionBox> compared = ComparedRegions(options);
    for (const TRegionBox box : compared) {
        const TEepromRegion region = RegionEntry(box).Region;
        for (uint32_t address = region.Address; address < uint32_t{region.Address} + region.Length; ++address) {
            if (current[address] == file.Bytes[address])
                continue;
            WriteOut("verify failed at " + HexText(address, 4) + ": the device holds " +
                     HexText(current[address], 2) + ", " + options.ImagePath + " holds " +
                     HexText(file.Bytes[address], 2) + "\n");
            return ExitFailed;
        }
    }
    WriteOut(std::string("The device holds the bytes of ") + options.ImagePath + " in " + RegionNames(compared) +
             ".\n");
    return OutputFailed() ? ExitFailed : ExitDone;
}
