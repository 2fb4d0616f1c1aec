#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One device's EEPROM: bytes in memory, optionally mirrored in an image file that every
// accepted write reaches at once.
class TEepromImage {
public:
    TEepromImage() = default;
    ~TEepromImage();
    TEepromImage(const TEepromImage &) = delete;
    TEepromImage &operator=(const TEepromImage &) = delete;

    void UseMemory(std::vector<uint8_t> bytes);
    // Opens the image file, creating it with defaultBytes when it does not exist. On failure
    // returns the errno to report (EINVAL for a file of the wrong size) and sets error.
    int UseFile(const std::string &path, const std::vector<uint8_t> &defaultBytes, std::string &error);

    const uint8_t *Bytes() const { return Bytes_.data(); }
    // Stores data at address (the caller has checked the range), keeping the bytes in
    // [protectFirst, protectLast] when protect is set. False if the file refused the write.
    bool Write(uint32_t address, const uint8_t *data, uint32_t size, bool protect, uint32_t protectFirst,
               uint32_t protectLast);

private:
    void CloseFile();

    std::vector<uint8_t> Bytes_;
    int FileDescriptor = -1;
};
