/*
 * Turns detection failures into message box texts and loops detection: each failure asks the retry
 * question and, on a yes, closes the slots and rescans before resolving again.
 */
#include "session/DeviceDetection.h"

#include "text/DisplayText.h"

TDetectionMessage DetectionMessage(uint32_t code) {
    switch (code) {
    case DAVLUX_ERRNO_NO_DEVICE:
        return {"No TARQO USB devices found. Plug one in to erase it.", "Vorlix - No Device Found"};
    case DAVLUX_ERRNO_TOO_MANY:
        return {"Too many TARQO USB devices found; this program only erases one at a time.",
                "Vorlix - Too Many Devices"};
    default:
        // For example, code 31 gives "Error 31 detecting TARQO USB devices." with caption "Vorlix
        // - Error 31".
        return {"Error " + DecimalText(code) + " detecting TARQO USB devices.", "Vorlix - Error " + DecimalText(code)};
    }
}

void RescanDevices(const TVendorLibrary &library) {
    if (library.HasCloseDevice()) {
        for (uint32_t slot = 0; slot < DeviceSlotCount; ++slot)
            library.CloseDevice(slot);
    }
    library.GetDevices();
}

std::optional<uint32_t> DetectDevice(const TVendorLibrary &library, const TRetryQuestion &askRetry) {
    for (;;) {
        const uint32_t index = library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE);
        if (index != DAVLUX_NO_DEVICE)
            return index;
        // The last-error code is read right after ResolveDeviceIndex, before anything else can set
        // it.
        const TDetectionMessage message = DetectionMessage(ThreadLastErrorCode());
        if (!askRetry(message))
            return std::nullopt;
        RescanDevices(library);
    }
}
