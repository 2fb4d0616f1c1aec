#include "Commands.h"
#include "ConsoleDevice.h"
#include "ExitStatus.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

QString Text(const std::string &text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

// The serial number's 16 hex digits (a 64-bit number is beyond a JSON number's exact range)
// and the mode byte's two, as the texts show them.
void PrintJson(const TDeviceData &device) {
    QString serialNumber = Text(device.SerialText);
    serialNumber.remove('-');
    const QJsonObject json{
        {"name", Text(device.DeviceName)},
        {"serial_number", serialNumber},
        {"serial_text", Text(device.SerialText)},
        {"mode", Text(device.ModeText.substr(0, 2))},
        {"mode_text", Text(device.ModeText)},
    };
    std::printf("%s\n", QJsonDocument(json).toJson(QJsonDocument::Compact).constData());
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
