/*
 * Gives one test a simulated device: the image is written through the simulator and its
 * environment values are set before the vendor library is bound. After binding, the simulator is
 * made to reread them and the device is looked up. Writes turns the simulator's text call log back
 * into TWriteCall records, and KnownImage with FirstDifference gives an expected image to compare
 * against.
 */
#include "tests/eeprom/SimDevice.h"

#include "tests/support/TestPlatform.h"

#include <sstream>

namespace {

// Makes the loaded simulator read its settings again, for tests that share one process.
void ReloadSimulator() {
    // Looked up in the loaded library; when the entry is absent, nothing is reloaded.
    if (auto reload = reinterpret_cast<void (*)()>(LoadedLibraryEntry(TVendorLibrary::FileName, "VorlixSim_Reload")))
        reload();
}

std::vector<uint8_t> HexToBytes(const std::string &hex) {
    std::vector<uint8_t> bytes;
    // Reads two characters per byte and drops a trailing odd one, e.g. "ABC" gives the single byte
    // 0xAB.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

} // namespace

TImage KnownImage(uint8_t mode) {
    TImage image(8192);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>((i * 131 + 7) % 255 + 1);
    image[0] = mode;
    for (int i = 0; i < 8; ++i)
        image[7664 + i] = static_cast<uint8_t>(SimSerial >> (8 * i));
    return image;
}

int FirstDifference(const TImage &actual, const TImage &expected) {
    // With different sizes, the first address past the shorter image counts as the difference.
    if (actual.size() != expected.size())
        return static_cast<int>(std::min(actual.size(), expected.size()));
    for (std::size_t i = 0; i < actual.size(); ++i)
        if (actual[i] != expected[i])
            return static_cast<int>(i);
    return -1;
}

TSimDevice::TSimDevice(const TImage &image, const std::vector<std::pair<std::string, std::string>> &settings) {
    Sim.WriteImage(image);
    for (const auto &[name, value] : settings)
        SetEnvironmentValue(name, value);

    if (!Library.Bind(TVendorLibrary::FileName, Error))
        return;
    ReloadSimulator();
    DeviceIndex = Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE);
    if (DeviceIndex == DAVLUX_NO_DEVICE)
        Error = "the simulated device was not found";
    // Drops the calls made while opening the device, so the log holds only the test's own calls.
    ForgetCalls();
}

TSimDevice::~TSimDevice() { Library.Unbind(); }

TImage TSimDevice::Image() const { return Sim.Eeprom(); }

std::vector<std::string> TSimDevice::CallLog() const { return Sim.CallLog(); }

std::vector<TWriteCall> TSimDevice::Writes() const {
    std::vector<TWriteCall> writes;
    for (const std::string &line : CallLog()) {
        std::istringstream fields(line);
        std::string entry, data;
        uint32_t index = 0, request = 0, value = 0, indexField = 0, size = 0;
        fields >> entry >> index >> request >> value >> indexField >> size >> data;
        if (entry == "GenericVendorWrite")
            writes.push_back({request, static_cast<uint16_t>(value), indexField, size, HexToBytes(data)});
    }
    return writes;
}

void TSimDevice::ForgetCalls() const { Sim.ForgetCalls(); }
