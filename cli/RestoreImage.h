#pragma once

// The image a restore writes, checked before the device is touched: a regular file of exactly
// EEPROMSize bytes, and, unless the user says it is another unit's, this unit's own.

#include <cstdint>
#include <string>
#include <vector>

struct TRestoreImage {
    bool Usable = false;
    std::vector<uint8_t> Bytes;
    std::string Problem; // why it is refused, naming the file
};

// Reads the file: never more than one byte past EEPROMSize, so that a huge or endless file is
// refused at once; a FIFO, a device or a folder is refused without waiting or reading.
TRestoreImage ReadRestoreImage(const std::string &path);

// The same check on bytes already read (at most EEPROMSize + 1 of them): empty when they are
// an image, else why not.
std::string ImageSizeProblem(const std::string &path, std::size_t size);

// The serial text of the serial region of an EEPROMSize-byte image: its first eight bytes as
// the device reports its serial number (least significant byte first).
std::string RegionSerialText(const std::vector<uint8_t> &image);

// Empty when the image's serial region is the device's; otherwise whose unit the image is,
// naming both serial texts: "the backup's serial region holds ..., this device's ...".
std::string OtherUnitText(const std::vector<uint8_t> &image, const std::vector<uint8_t> &device);

// Empty when the image's serial region is the device's; otherwise the refusal, naming both
// serial texts and the option that writes it anyway.
std::string OtherUnitProblem(const std::vector<uint8_t> &image, const std::vector<uint8_t> &device);
