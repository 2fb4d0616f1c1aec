/*
 * Gives each SimTest a fresh start: all simulator settings are unset, a temporary folder is made,
 * the library is bound and VorlixSim_Reload is called. Configure changes the environment and then
 * reloads, so new settings reach the simulator only through that reload. The helpers read and
 * write the EEPROM through vendor requests and read or write files directly.
 */
#include "tests/sim/SimTestFixture.h"

#include "device/sim/SimSettings.h"
#include "device/sim/VorlixSim.h"
#include "tests/support/TestPlatform.h"

#include <filesystem>
#include <fstream>
#include <iterator>

void SimTest::SetUp() {
    // Leftovers from the outer environment or an earlier test must not reach the simulator.
    for (const char *name : SimSettingNames)
        UnsetEnvironmentValue(name);
    TempDirectory = MakeTemporaryFolder();
    std::string error;
    ASSERT_TRUE(Library.Bind(TVendorLibrary::FileName, error)) << error;
    Reload();
}

void SimTest::TearDown() {
    // Unbinds before the folder holding the test's image files is removed.
    Library.Unbind();
    if (!TempDirectory.empty())
        std::filesystem::remove_all(TempDirectory);
}

void SimTest::Reload() {
    // The library the binding opened.
    ASSERT_TRUE(LibraryIsLoaded(TVendorLibrary::FileName));
    // The entry is taken from the library the binding already loaded, so the reload reaches the
    // instance the tests call.
    auto reload = reinterpret_cast<VorlixSimReloadFn>(LoadedLibraryEntry(TVendorLibrary::FileName, "VorlixSim_Reload"));
    ASSERT_NE(reload, nullptr) << "the simulated library exports VorlixSim_Reload";
    reload();
}

void SimTest::Configure(const std::vector<std::pair<std::string, std::string>> &settings) {
    // Clearing every name first means an earlier Configure does not carry over, and an empty list
    // restores all defaults.
    for (const char *name : SimSettingNames)
        UnsetEnvironmentValue(name);
    for (const auto &[name, value] : settings)
        SetEnvironmentValue(name, value);
    Reload();
}

std::string SimTest::TempPath(const std::string &name) const {
    return (std::filesystem::path(TempDirectory) / name).string();
}

std::vector<uint8_t> SimTest::ReadEeprom(uint32_t index) {
    std::vector<uint8_t> bytes(EepromBytes);
    uint32_t size = EepromBytes;
    // One request for all 8192 bytes from address 0; the size, passed in and out, must come back
    // 8192.
    EXPECT_EQ(Library.GenericVendorRead(index, EepromRequest, 0, 0, &size, bytes.data()), DAVLUX_STATUS_OK);
    EXPECT_EQ(size, EepromBytes);
    return bytes;
}

uint32_t SimTest::WriteBytes(uint16_t address, const std::vector<uint8_t> &bytes, uint32_t index) {
    return Library.GenericVendorWrite(index, EepromRequest, address, 0, static_cast<uint32_t>(bytes.size()),
                                      bytes.data());
}

std::vector<uint8_t> ReadFileBytes(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    // A missing file gives an empty vector, which the callers' size checks catch.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
