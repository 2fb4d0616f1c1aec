#pragma once

#include "device/VendorLibrary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

constexpr uint32_t EepromBytes = 8192;
constexpr uint8_t EepromRequest = 0xA2;

// The simulated libdavlux.so bound through the program's own binding, with its settings
// cleared before each test and set through the environment plus VorlixSim_Reload.
class SimTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets the given VORLIX_SIM_* variables (the rest stay unset) and reloads the library.
    void Configure(const std::vector<std::pair<std::string, std::string>> &settings);
    void Reload();
    std::string TempPath(const std::string &name) const;

    // The whole EEPROM of an open device, read in one request.
    std::vector<uint8_t> ReadEeprom(uint32_t index = 0);
    uint32_t WriteBytes(uint16_t address, const std::vector<uint8_t> &bytes, uint32_t index = 0);

    TVendorLibrary Library;

private:
    std::string TempDirectory;
};

std::vector<uint8_t> ReadFileBytes(const std::string &path);
void WriteFileBytes(const std::string &path, const std::vector<uint8_t> &bytes);
