#include "device/sim/EepromImage.h"

#include <algorithm>
#include <cerrno>

void TEepromImage::UseMemory(std::vector<uint8_t> bytes) {
    File.Close();
    Bytes_ = std::move(bytes);
}

int TEepromImage::UseFile(const std::string &path, const std::vector<uint8_t> &defaultBytes, std::string &error) {
    return File.Open(path, defaultBytes, Bytes_, error);
}

bool TEepromImage::Write(uint32_t address, const uint8_t *data, uint32_t size, bool protect, uint32_t protectFirst,
                         uint32_t protectLast) {
    std::vector<uint8_t> updated(data, data + size);
    if (protect) {
        const uint32_t first = std::max(address, protectFirst);
        const uint32_t last = std::min(address + size - 1, protectLast);
        for (uint32_t at = first; at <= last; ++at)
            updated[at - address] = Bytes_[at];
    }
    // The file first. A write it took only in part is read back, so that reads serve what the
    // file holds; should that fail too, the memory copy keeps the bytes from before the write.
    if (File.IsOpen() && !File.Write(address, updated.data(), updated.size())) {
        const int reason = errno;
        std::vector<uint8_t> held(size);
        if (File.Read(address, held.data(), held.size()))
            std::copy(held.begin(), held.end(), Bytes_.begin() + address);
        errno = reason;
        return false;
    }
    std::copy(updated.begin(), updated.end(), Bytes_.begin() + address);
    return true;
}
