#pragma once

#include "device/DeviceNumbers.h"
#include "device/VendorLibrary.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct TDetectionMessage {
    std::string Text;
    std::string Caption;
};

// The message for a failed detection, from the last-error code it left.
TDetectionMessage DetectionMessage(uint32_t code);

// Asked after each failed detection: true to rescan and try again, false to give up. The
// window asks the user with a Retry/Cancel box; a console front end may print the message or
// wait a while and retry.
using TRetryQuestion = std::function<bool(const TDetectionMessage &message)>;

// Lets go of every device slot (when the library has the close entry) and rescans the bus, so
// that the next ResolveDeviceIndex sees the devices attached now.
void RescanDevices(const TVendorLibrary &library);

// Resolves the only attached device, asking askRetry while none can be chosen. Before every
// retry each device slot is closed (when the library can) and the bus rescanned.
// Returns the device index, or nothing when askRetry gave up.
std::optional<uint32_t> DetectDevice(const TVendorLibrary &library, const TRetryQuestion &askRetry);
