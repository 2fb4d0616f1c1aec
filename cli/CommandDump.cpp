#include "cli/Commands.h"
#include "cli/ConsoleDevice.h"
#include "cli/ConsoleOutput.h"
#include "cli/Destination.h"
#include "cli/DeviceRun.h"
#include "cli/ExitStatus.h"
#include "cli/JsonText.h"
#include "cli/Sha256.h"
#include "cli/Terminal.h"
#include "eeprom/EepromAccess.h"
#include "text/DisplayText.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace {

// The dump as one JSON object: the device, the bytes as 16384 lower-case hex digits without
// separators (the first two are address 0) and their SHA-256, as a record names an image.
std::string DumpJson(const TDeviceData &device, const std::vector<uint8_t> &image) {
    const std::string bytes(image.begin(), image.end());
    const nlohmann::ordered_json json{
        {"device", JsonText(device.DeviceName)},
        {"serial_text", device.SerialText},
        {"mode_text", device.ModeText},
        {"size_bytes", image.size()},
        {"sha256", Sha256Hex(bytes)},
        {"hex", HexBytes(bytes, THexLetters::Lower)},
    };
    return json.dump(4, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

} // namespace

int RunDump(const TDumpOptions &options) {
    const bool toStdout = options.OutputPath.empty() || options.OutputPath == StandardOutputName;
    // The dump line on stdout, unless raw bytes are asked for: by --format bin, or by naming a
    // file or "-" without a format.
    const bool raw =
        !options.Json && (options.FormatGiven ? options.Format == TDumpFormat::Binary : !options.OutputPath.empty());
    // --json is a format of its own: the JSON object goes where the dump would go.
    if (options.Json && options.FormatGiven)
        return Refuse("--json is the dump's format; it does not go with --format");
    TDestination output{"--output", options.OutputPath, false, TReplace::RegularFile, false, TAccess::Owner};
    if (!toStdout) {
        if (const std::string problem = CheckDestination(output); !problem.empty())
            return Refuse(problem);
        if (output.Folder)
            return Refuse("--output " + output.Path + ": a folder; the dump goes to a file or to - (stdout)");
    } else if (raw && OutputIsTerminal()) {
        // 8192 raw bytes would scramble the terminal; a pipe or a file takes them.
        return Refuse("the raw dump is not written to a terminal; redirect stdout, or give --format hex");
    }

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
    const std::string contents = options.Json ? DumpJson(device.Record(), image)
                                 : raw        ? std::string(image.begin(), image.end())
                                              : BytesToHex(image.data(), image.size()) + "\n";
    if (toStdout) {
        if (raw)
            WriteRawOut(contents);
        else
            WriteOut(contents);
        return OutputFailed() ? ExitFailed : ExitDone;
    }
    const TWrittenFile file = WriteDestination(output, "", "", contents, false);
    if (!file.Write.Written) {
        std::fprintf(stderr, "vorlix-cli: %s\n", file.Write.Error.c_str());
        return ExitFailed;
    }
    return ExitDone;
}
