#pragma once

#include "VendorLibrary.h"

#include <cstdint>
#include <optional>
#include <string>

struct TDetectionMessage {
    std::string Text;
    std::string Caption;
};

// The message for a failed detection, from the last-error code it left.
TDetectionMessage DetectionMessage(uint32_t code);

// Resolves the only attached device, asking the user to retry while none can be chosen.
// On Retry every device slot is closed (when the library can) and the bus rescanned.
// Returns the device index, or nothing when the user gave up.
std::optional<uint32_t> DetectDevice(const TVendorLibrary &library);
