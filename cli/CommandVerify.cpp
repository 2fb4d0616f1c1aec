#include "cli/Commands.h"
#include "cli/ConsoleDevice.h"
#include "cli/ConsoleOutput.h"
#include "cli/DeviceRun.h"
#include "cli/ExitStatus.h"
#include "cli/JsonText.h"
#include "cli/RestoreImage.h"
#include "eeprom/EepromAccess.h"
#include "eeprom/RegionTable.h"
#include "text/DisplayText.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <optional>

namespace {

using TJson = nlohmann::ordered_json;

// What verify found: the first differing byte in the map's order and how many differ.
struct TComparison {
    std::optional<uint32_t> FirstAddress;
    uint32_t DifferingBytes = 0;
    TJson Regions = TJson::array();
};

// The regions in the map's order; without --regions, the whole EEPROM.
TComparison Compare(const TVerifyOptions &options, const std::vector<uint8_t> &device,
                    const std::vector<uint8_t> &image) {
    TComparison comparison;
    for (const TRegionEntry &entry : RegionTable) {
        if (!options.Regions.empty() && options.Regions.count(entry.Box) == 0)
            continue;
        comparison.Regions.push_back(RegionName(entry.Box));
        for (uint32_t address = entry.Region.Address; address < uint32_t{entry.Region.Address} + entry.Region.Length;
             ++address) {
            if (device[address] == image[address])
                continue;
            if (!comparison.FirstAddress)
                comparison.FirstAddress = address;
            ++comparison.DifferingBytes;
        }
    }
    return comparison;
}

// The verdict of --json: the file, the device, the regions compared and what was found.
TJson VerdictJson(const TVerifyOptions &options, const THeldDevice &device, const TJson &regions) {
    return {{"command", "verify"},
            {"image", options.ImagePath},
            {"device", JsonText(device.Record().DeviceName)},
            {"serial_text", device.Record().SerialText},
            {"regions", regions}};
}

// "bulk, user": the names of the regions compared.
std::string RegionNames(const TJson &regions) {
    std::string names;
    for (const TJson &name : regions)
        names += (names.empty() ? "" : ", ") + name.get<std::string>();
    return names;
}

int RefuseFile(const TRestoreImage &file) {
    std::fprintf(stderr, "vorlix-cli: %s\n", file.Problem.c_str());
    return ExitUsage;
}

int PrintVerdict(TJson verdict, int status) {
    WriteDocument(verdict.dump(4, ' ', false, TJson::error_handler_t::replace) + "\n");
    return OutputFailed() ? ExitFailed : status;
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
    const bool read = device.ReadImage(current, "verify", failure);
    const TComparison comparison = read ? Compare(options, current, file.Bytes) : TComparison{};
    // Equal bytes of another unit's file are not this unit's backup: whose it is is said too.
    const std::string otherUnit = read ? OtherUnitText(file.Bytes, current) : std::string();
    if (options.Json) {
        TJson verdict = VerdictJson(options, device, comparison.Regions);
        if (!read) {
            verdict["result"] = "failed";
            verdict["failure"] = failure.Line;
            return PrintVerdict(verdict, ExitFailed);
        }
        verdict["result"] = comparison.FirstAddress ? "differs" : "equal";
        verdict["differing_bytes"] = comparison.DifferingBytes;
        if (const auto at = comparison.FirstAddress)
            verdict["first_difference"] = {{"address", *at},
                                           {"device_byte", HexText(current[*at], 2)},
                                           {"image_byte", HexText(file.Bytes[*at], 2)}};
        if (!otherUnit.empty())
            verdict["other_unit"] = otherUnit;
        return PrintVerdict(verdict, comparison.FirstAddress ? ExitFailed : ExitDone);
    }
    if (!read) {
        WriteOut(failure.Line + "\n");
        return ExitFailed;
    }
    if (!otherUnit.empty())
        WriteOut(otherUnit + "\n");
    if (const auto at = comparison.FirstAddress) {
        WriteOut("verify failed at " + HexText(*at, 4) + ": the device holds " + HexText(current[*at], 2) + ", " +
                 options.ImagePath + " holds " + HexText(file.Bytes[*at], 2) + "\n");
        return ExitFailed;
    }
    WriteOut(std::string("The device holds the bytes of ") + options.ImagePath + " in " +
             RegionNames(comparison.Regions) + ".\n");
    return OutputFailed() ? ExitFailed : ExitDone;
}
