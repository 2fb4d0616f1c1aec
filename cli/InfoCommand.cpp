#include "Commands.h"
#include "ConsoleDevice.h"
#include "ConsoleOutput.h"
#include "ExitStatus.h"
#include "JsonText.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

// The serial number's 16 hex digits (a 64-bit number is beyond a JSON number's exact range)
// and the mode byte's two, as the texts show them; the name as the lines show it, with its
// raw bytes beside it.
void PrintJson(const TDeviceData &device) {
    std::string serialNumber = device.SerialText;
    serialNumber.erase(std::remove(serialNumber.begin(), serialNumber.end(), '-'), serialNumber.end());
    const nlohmann::json json{
        {"name", JsonText(device.DeviceName)},
        {"name_hex", HexBytes(device.DeviceName)},
        {"serial_number", serialNumber},
        {"serial_text", device.SerialText},
        {"mode", device.ModeText.substr(0, 2)},
        {"mode_text", device.ModeText},
    };
    WriteOut(json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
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
    return OutputFailed() ? ExitFailed : ExitDone;
}
