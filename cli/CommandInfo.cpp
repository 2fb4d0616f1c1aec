#include "cli/Commands.h"
#include "cli/ConsoleDevice.h"
#include "cli/ConsoleOutput.h"
#include "cli/ExitStatus.h"
#include "cli/JsonText.h"
#include "text/DisplayText.h"

#include <nlohmann/json.hpp>

namespace {

// The serial number's 16 hex digits (a 64-bit number is beyond a JSON number's exact range)
// and the mode byte's two, from the values the device gave, beside their texts; the name as the
// lines show it, with its raw bytes beside it.
void PrintJson(const TDeviceData &device) {
    const nlohmann::json json{
        {"name", JsonText(device.DeviceName)},
        {"name_hex", HexBytes(device.DeviceName, THexLetters::Lower)},
        {"serial_number", HexText(device.SerialNumber, 16)},
        {"serial_text", device.SerialText},
        {"mode", HexText(device.Mode, 2)},
        {"mode_text", device.ModeText},
    };
    WriteOut(json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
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
    return OutputFailed() ? ExitFailed : ExitDone;
}
