/*
 * Checks a restore image before use and compares its serial region with the device's.
 * ReadRestoreImage reads at most one byte past EEPROMSize, and ImageSizeProblem words any other
 * size. OtherUnitText and OtherUnitProblem word a mismatch of the serial regions.
 */
#include "cli/RestoreImage.h"

#include "cli/FileSystem.h"
#include "eeprom/EepromMap.h"
#include "text/DisplayText.h"

#include <algorithm>

TRestoreImage ReadRestoreImage(const std::string &path) {
    TRestoreImage image;
    const TFileRead file = ReadRegularFile(path, EEPROMSize + 1);
    if (!file.Read) {
        image.Problem = path + ": " + file.Error;
        return image;
    }
    image.Problem = ImageSizeProblem(path, file.Bytes.size());
    if (!image.Problem.empty())
        return image;
    image.Bytes.assign(file.Bytes.begin(), file.Bytes.end());
    image.Usable = true;
    return image;
}

std::string ImageSizeProblem(const std::string &path, std::size_t size) {
    if (size == EEPROMSize)
        return {};
    // Only EEPROMSize + 1 bytes are ever read, so the true size of a larger file is unknown here.
    if (size > EEPROMSize)
        return path + " holds more than " + DecimalText(EEPROMSize) + " bytes";
    return path + " holds " + DecimalText(static_cast<uint32_t>(size)) + " bytes, not " + DecimalText(EEPROMSize);
}

std::string RegionSerialText(const std::vector<uint8_t> &image) {
    uint64_t serial = 0;
    // Byte 7 goes in first and ends as the most significant, so bytes 01 00 00 00 00 00 00 00 give
    // serial 1.
    for (int i = 7; i >= 0; --i)
        serial = serial << 8 | image[SerialRegion.Address + static_cast<unsigned>(i)];
    return SerialToText(serial);
}

std::string OtherUnitText(const std::vector<uint8_t> &image, const std::vector<uint8_t> &device) {
    const auto first = SerialRegion.Address;
    const auto last = SerialRegion.Address + SerialRegion.Length;
    // Both vectors must hold at least Address + Length bytes.
    if (std::equal(image.begin() + first, image.begin() + last, device.begin() + first))
        return {};
    // An all-zero device region adds a note that the two cannot be matched.
    const bool erased = std::all_of(device.begin() + first, device.begin() + last, [](uint8_t b) { return b == 0; });
    return "the backup's serial region holds " + RegionSerialText(image) + ", this device's " +
           RegionSerialText(device) + (erased ? " (erased, so it cannot be matched with the backup)" : "");
}

std::string OtherUnitProblem(const std::vector<uint8_t> &image, const std::vector<uint8_t> &device) {
    const std::string text = OtherUnitText(image, device);
    if (text.empty())
        return {};
    return text + ": writing it would give this unit another unit's serial number and hashes; --other-unit writes "
                  "it anyway";
}
