/*
 * Builds the identity lines and inserts them atop the device pane.
 */
#include "session/IdentityLines.h"

#include "text/IdentityText.h"

std::vector<std::string> IdentityLines(const TDeviceData &device) {
    return {NameLine(device.DeviceName), SerialLine(device.SerialNumber), ModeLine(device.Mode)};
}

void InsertIdentityLines(TPanes &panes, const TDeviceData &device) {
    int n = 0;
    for (const std::string &line : IdentityLines(device))
        panes.InsertDeviceLine(n++, line);
    // n is 3 here, so the empty line follows the identity lines.
    panes.InsertDeviceLine(n, "");
}
