#include "IdentityLines.h"

void InsertIdentityLines(TPanes &panes, const TDeviceData &device) {
    panes.InsertDeviceLine(0, "Found " + device.DeviceName);
    panes.InsertDeviceLine(1, "SN: " + device.SerialText);
    panes.InsertDeviceLine(2, "EEPROM Mode: " + device.ModeText);
    panes.InsertDeviceLine(3, "");
}
