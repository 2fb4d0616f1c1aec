#pragma once

#include "device/sim/ImageFile.h"

#include <cstdint>
#include <string>
#include <vector>

// One device's EEPROM: bytes in memory, optionally mirrored in an image file that every
// accepted write reaches at once.
class TEepromImage {
public:
    void UseMemory(std::vector<uint8_t> bytes);
    // Opens the image file, creating it with defaultBytes when it does not exist. On failure
    // returns the last-error code to report (ImageFileBusy while another program holds the
    // file, ImageFileWrongSize for a file of the wrong size) and sets error.
    int UseFile(const std::string &path, const std::vector<uint8_t> &defaultBytes, std::string &error);
    bool IsFileBacked() const { return File.IsOpen(); }

    const uint8_t *Bytes() const { return Bytes_.data(); }
    // Stores data at address (the caller has checked the range), keeping the bytes in
    // [protectFirst, protectLast] when protect is set. False, with errno set, if the file
    // refused the write; the bytes served then are those the file holds.
    bool Write(uint32_t address, const uint8_t *data, uint32_t size, bool protect, uint32_t protectFirst,
               uint32_t protectLast);

private:
    std::vector<uint8_t> Bytes_;
    TImageFile File;
};
