/*
 * Runs start-up, erase and dump against the held device, reading its index and texts from the
 * device record, which OpenHeldDevice fills first.
 */
#include "DeviceCommands.h"

#include "DeviceIdentity.h"
#include "DumpCommand.h"
#include "IdentityLines.h"

bool OpenHeldDevice(TPanes &panes, const TVendorLibrary &library, TDeviceData &device,
                    const TRetryQuestion &askRetry, bool debugMode) {
    const std::optional<uint32_t> index = DetectDevice(library, askRetry);
    // A given-up detection returns before the record or the panes are touched.
    if (!index)
        return false;
    ReadDeviceIdentity(library, *index, device);
    panes.ProcessPendingEvents();
    InsertIdentityLines(panes, device);
    if (debugMode)
        panes.ShowDebug();
    return true;
}

TEraseOutcome EraseHeldDevice(TPanes &panes, const TVendorLibrary &library, TDeviceData &device) {
    return EraseCheckedRegions(panes, library, device.DeviceIndex, device.SerialText, device.ModeText,
                               device.ModeReadFailed);
}

void DumpHeldDevice(TPanes &panes, const TVendorLibrary &library, const TDeviceData &device) {
    // The dump needs only the device index.
    DumpEeprom(panes, library, device.DeviceIndex);
}
