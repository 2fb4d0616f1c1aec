#include "Commands.h"
#include "ConsoleDevice.h"
#include "ExitStatus.h"
#include "DisplayText.h"
#include "JsonText.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace {

// The serial number's 16 hex digits (a 64-bit number is beyond a JSON number's exact range)
// and the mode byte's two, from the values the device gave; beside them their texts.
void PrintJson(const TDeviceData &device) {
    const nlohmann::json json{
        {"name", JsonText(device.DeviceName)},
        {"serial_number", HexText(device.SerialNumber, 16)},
        {"serial_text", JsonText(device.SerialText)},
        {"mode", HexText(device.Mode, 2)},
        {"mode_text", JsonText(device.ModeText)},
    };
    std::printf("%s\n", json.dump().c_str());
}

} // namespace

int RunInfo(const TInfoOptions &options) {
    TVendorLibrary library;
    TDeviceData record;
    THeldDevice device(library, record);
    if (const int status = BindAndOpenDevice(library, device, options.Wait))
        return status;
    if (options.Json)
        PrintJson(device.Record());
    else
        PrintIdentityLines(device);
    return ExitDone;
}
