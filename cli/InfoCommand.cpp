#include "Commands.h"
#include "ConsoleDevice.h"
#include "ExitStatus.h"
#include "JsonText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace {

// The serial number's 16 hex digits (a 64-bit number is beyond a JSON number's exact range)
// and the mode byte's two, as the texts show them.
void PrintJson(const TDeviceData &device) {
    std::string serialNumber = device.SerialText;
    serialNumber.erase(std::remove(serialNumber.begin(), serialNumber.end(), '-'), serialNumber.end());
    const nlohmann::json json{
        {"name", JsonText(device.DeviceName)},
        {"serial_number", serialNumber},
        {"serial_text", JsonText(device.SerialText)},
        {"mode", JsonText(device.ModeText.substr(0, 2))},
        {"mode_text", JsonText(device.ModeText)},
    };
    std::printf("%s\n", json.dump().c_str());
}

} // namespace

int RunInfo(const TInfoOptions &options) {
    TVendorLibrary library;
    TDeviceData device;
    if (const int status = BindAndOpenDevice(library, options.Wait, device))
        return status;
    if (options.Json)
        PrintJson(device);
    else
        PrintIdentityLines(device);
    return ExitDone;
}
