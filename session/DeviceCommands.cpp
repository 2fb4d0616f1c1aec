#include "DeviceCommands.h"

#include "DumpCommand.h"

TEraseOutcome EraseHeldDevice(TPanes &panes, const TVendorLibrary &library, TDeviceData &device) {
    return EraseCheckedRegions(panes, library, device.DeviceIndex, device.SerialText, device.ModeText,
                               device.ModeReadFailed);
}

void DumpHeldDevice(TPanes &panes, const TVendorLibrary &library, const TDeviceData &device) {
    DumpEeprom(panes, library, device.DeviceIndex);
}
