/*
 * Gives a test its own simulated device: a temporary folder with an image file and a call log,
 * which the IMAGE and CALL_LOG settings point to. Every simulator setting is cleared when the
 * handle is made and again when it goes, so one test's settings do not leak into the next. Eeprom,
 * CallLog and CallNames read those files directly.
 */
#include "tests/support/SimulatedDevice.h"

#include "device/sim/SimSettings.h"
#include "tests/support/TestPlatform.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

void ClearSettings() {
    for (const char *setting : SimSettingNames)
        UnsetEnvironmentValue(setting);
}

} // namespace

TSimulatedDevice::TSimulatedDevice() {
    ClearSettings();
    folder_ = MakeTemporaryFolder();
    imagePath_ = folder_ + "/eeprom.bin";
    logPath_ = folder_ + "/calls.log";
    Set("IMAGE", imagePath_);
    Set("CALL_LOG", logPath_);
}

TSimulatedDevice::~TSimulatedDevice() {
    ClearSettings();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void TSimulatedDevice::Set(const std::string &setting, const std::string &value) {
    SetEnvironmentValue("VORLIX_SIM_" + setting, value);
}

void TSimulatedDevice::WriteImage(const std::vector<uint8_t> &image) {
    // Truncating makes a shorter image replace the old file entirely.
    std::ofstream file(imagePath_, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char *>(image.data()), static_cast<std::streamsize>(image.size()));
}

std::vector<uint8_t> TSimulatedDevice::Eeprom() const {
    std::ifstream file(imagePath_, std::ios::binary);
    // A missing file, as before the simulator creates it, gives an empty vector.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> TSimulatedDevice::CallLog() const {
    std::ifstream file(logPath_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> TSimulatedDevice::CallNames() const {
    std::vector<std::string> calls = CallLog();
    for (std::string &call : calls) {
        // Only lines starting with "GenericVendorWrite " lose their last space and what follows;
        // other calls stay as logged.
        if (call.rfind("GenericVendorWrite ", 0) == 0)
            call.erase(call.rfind(' '));
    }
    return calls;
}

// A temporary stream opened with trunc empties the log, creating it if it does not exist.
void TSimulatedDevice::ForgetCalls() const { std::ofstream(logPath_, std::ios::trunc); }
