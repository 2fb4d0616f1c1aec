#pragma once

// The simulated device for one test: a fresh EEPROM image file and call log in a temporary
// folder, settings from the test, and the library bound through the program's own binding.

#include "device/VendorLibrary.h"
#include "tests/support/SimulatedDevice.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using TImage = std::vector<uint8_t>;

// One GenericVendorWrite as the simulator logged it.
struct TWriteCall {
    uint32_t Request;
    uint16_t Address;
    uint32_t IndexField;
    uint32_t Size;
    std::vector<uint8_t> Data;
};

// 8192 nonzero bytes that differ from their neighbours, with the given mode byte at address 0
// and SimSerial in the serial region.
TImage KnownImage(uint8_t mode);
constexpr uint64_t SimSerial = 0x5A170C9321E47B08u;

// The first address where the two images differ, or -1.
int FirstDifference(const TImage &actual, const TImage &expected);

class TSimDevice {
    TSimulatedDevice Sim; // made first: the settings must stand before the library is bound

public:
    // settings: VORLIX_SIM_* variables beyond the image and the call log.
    explicit TSimDevice(const TImage &image, const std::vector<std::pair<std::string, std::string>> &settings = {});
    ~TSimDevice();
    TSimDevice(const TSimDevice &) = delete;
    TSimDevice &operator=(const TSimDevice &) = delete;

    // Empty when binding and opening the device worked.
    const std::string &SetupError() const { return Error; }

    TImage Image() const;
    std::vector<std::string> CallLog() const;
    std::vector<TWriteCall> Writes() const;
    // Clears the call log, e.g. after a first command whose calls do not matter.
    void ForgetCalls() const;

    TVendorLibrary Library;
    uint32_t DeviceIndex = DAVLUX_NO_DEVICE;

private:
    std::string Error;
};
