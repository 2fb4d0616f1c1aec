/*
 * Builds, for each command test, a simulated device from the known image for the requested mode,
 * plus recording panes seeded with the serial and mode texts, and runs the erase and dump commands
 * against them. Start must come first, since Erase and Dump dereference Sim and Panes. Erase hands
 * the record's serial, mode and unknown flag to the command, which the tests expect to update
 * them, and then recomputes both texts. The free helpers build expected images and progress line
 * lists.
 */
#pragma once

// A simulated device holding a known image, the recording panes over it, and the device
// record's values as the held device hands them to the commands, with the texts they show as.

#include "eeprom/DumpCommand.h"
#include "eeprom/EepromMap.h"
#include "eeprom/EraseCommand.h"
#include "tests/eeprom/RecordingPanes.h"
#include "tests/eeprom/SimDevice.h"
#include "text/DisplayText.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

using TSettings = std::vector<std::pair<std::string, std::string>>;

class TCommandTest : public ::testing::Test {
protected:
    void Start(uint8_t mode = ModeFirmware, const TSettings &settings = {}) {
        Initial = KnownImage(mode);
        Sim = std::make_unique<TSimDevice>(Initial, settings);
        ASSERT_EQ(Sim->SetupError(), "");
        SerialNumber = SimSerial;
        Mode = mode;
        SerialText = SerialToText(SerialNumber);
        ModeText = ModeToText(Mode);
        Panes = std::make_unique<TRecordingPanes>(SerialText, ModeText);
    }
    void Erase() {
        EraseCheckedRegions(*Panes, Sim->Library, Sim->DeviceIndex, SerialNumber, Mode, ModeUnknown);
        // Recomputed because the command may change the record, e.g. a serial erase leaves serial
        // 0, shown as 0000-0000-0000-0000.
        SerialText = SerialToText(SerialNumber);
        ModeText = ModeToText(Mode);
    }
    void Dump() { DumpEeprom(*Panes, Sim->Library, Sim->DeviceIndex); }

    TImage Initial;
    std::unique_ptr<TSimDevice> Sim;
    std::unique_ptr<TRecordingPanes> Panes;
    uint64_t SerialNumber = 0;
    uint8_t Mode = 0xFF;
    bool ModeUnknown = false;
    std::string SerialText;
    std::string ModeText;
};

// Takes the image by value and zeroes Length bytes from each region's Address, so the regions must
// lie within the image.
inline TImage WithZeros(TImage image, std::initializer_list<TEepromRegion> regions) {
    for (const TEepromRegion &region : regions)
        std::fill_n(image.begin() + region.Address, region.Length, uint8_t{0});
    return image;
}

inline const std::vector<std::string> &PassLines() {
    static const std::vector<std::string> lines{" ... pass 1 of 4 (random)", " ... pass 2 of 4 (zeros)",
                                                " ... pass 3 of 4 (ones)", " ... pass 4 of 4 (factory state)"};
    return lines;
}

// A region's heading followed by its first passCount pass lines.
inline std::vector<std::string> RegionLines(const std::string &heading, std::size_t passCount = 4) {
    std::vector<std::string> lines{heading};
    // passCount must not exceed 4: RegionLines("Erasing Firmware...", 3) gives the heading and
    // passes 1 to 3.
    lines.insert(lines.end(), PassLines().begin(), PassLines().begin() + static_cast<std::ptrdiff_t>(passCount));
    return lines;
}

inline std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Names parameterised cases after their Name field.
struct TCaseName {
    // gtest appends the returned Name to each case's test name, so names must be unique and made
    // of letters, digits and underscores.
    template <typename TCase> std::string operator()(const ::testing::TestParamInfo<TCase> &testCase) const {
        return testCase.param.Name;
    }
};
