/*
 * ImageFileTest points VORLIX_SIM_IMAGE at eeprom.bin in the test's temp folder, after any
 * settings the caller passes. LittleEndianAt and FolderEntries check what lands in that file and
 * folder.
 */
#pragma once

// The simulated library with its image in a file of the test's own.

#include "tests/sim/SimTestFixture.h"

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

// The byte at address is the least significant, so bytes 01 to 08 give 0x0807060504030201; address
// + 8 must not pass the end.
inline uint64_t LittleEndianAt(const std::vector<uint8_t> &bytes, size_t address) {
    uint64_t value = 0;
    for (unsigned i = 0; i < 8; ++i)
        value |= static_cast<uint64_t>(bytes[address + i]) << (8 * i);
    return value;
}

class ImageFileTest : public SimTest {
protected:
    void UseImage(std::vector<std::pair<std::string, std::string>> settings = {}) {
        settings.emplace_back("VORLIX_SIM_IMAGE", ImagePath());
        Configure(settings);
    }
    std::string ImagePath() const { return TempPath("eeprom.bin"); }
};

// Entries of folder, by name.
inline std::set<std::string> FolderEntries(const std::string &folder) {
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}
