#pragma once

// A test's handle on the simulated device: its settings (the simulator's environment
// variables, set before the library is first called), its EEPROM image file and its call log,
// all in a temporary folder of the test's own.

#include <cstdint>
#include <string>
#include <vector>

class TSimulatedDevice {
public:
    TSimulatedDevice();
    ~TSimulatedDevice();
    TSimulatedDevice(const TSimulatedDevice &) = delete;
    TSimulatedDevice &operator=(const TSimulatedDevice &) = delete;

    // Sets one of the simulator's settings, e.g. Set("DEVICES", "2") for VORLIX_SIM_DEVICES.
    // All others keep their defaults: the test's handle clears them when made and when gone.
    void Set(const std::string &setting, const std::string &value);
    // Starts the device from this image instead of the simulator's default one.
    void WriteImage(const std::vector<uint8_t> &image);

    std::vector<uint8_t> Eeprom() const;
    // One entry per library call, as the simulator logged it.
    std::vector<std::string> CallLog() const;
    // The call log without the data field of writes.
    std::vector<std::string> CallNames() const;
    // Empties the call log, e.g. after a start-up whose calls do not matter.
    void ForgetCalls() const;

    const std::string &ImagePath() const { return imagePath_; }

private:
    std::string folder_;
    std::string imagePath_;
    std::string logPath_;
};
