#include "EepromImage.h"

#include "DefaultImage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

bool WriteAll(int fd, const uint8_t *data, size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t written = pwrite(fd, data, size, offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
        offset += written;
    }
    return true;
}

bool ReadAll(int fd, uint8_t *data, size_t size) {
    off_t offset = 0;
    while (size > 0) {
        const ssize_t got = pread(fd, data, size, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= static_cast<size_t>(got);
        offset += got;
    }
    return true;
}

std::string Describe(const std::string &path, const char *what, int error) {
    return "VORLIX_SIM_IMAGE: " + path + ": " + what + ": " + std::strerror(error);
}

} // namespace

TEepromImage::~TEepromImage() { CloseFile(); }

void TEepromImage::CloseFile() {
    if (FileDescriptor >= 0) {
        close(FileDescriptor);
        FileDescriptor = -1;
    }
}

void TEepromImage::UseMemory(std::vector<uint8_t> bytes) {
    CloseFile();
    Bytes_ = std::move(bytes);
}

int TEepromImage::UseFile(const std::string &path, const std::vector<uint8_t> &defaultBytes, std::string &error) {
    CloseFile();
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            const int reason = errno;
            error = Describe(path, "cannot be created", reason);
            return reason;
        }
        if (!WriteAll(fd, defaultBytes.data(), defaultBytes.size(), 0)) {
            const int reason = errno != 0 ? errno : EIO;
            error = Describe(path, "cannot be written", reason);
            close(fd);
            return reason;
        }
        Bytes_ = defaultBytes;
        FileDescriptor = fd;
        return 0;
    }
    if (fd < 0) {
        const int reason = errno;
        error = Describe(path, "cannot be opened", reason);
        return reason;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || status.st_size != static_cast<off_t>(SimEepromSize)) {
        error = "VORLIX_SIM_IMAGE: " + path + " holds " + std::to_string(status.st_size) + " bytes, not " +
                std::to_string(SimEepromSize) + ".";
        close(fd);
        return EINVAL;
    }
    std::vector<uint8_t> bytes(SimEepromSize);
    if (!ReadAll(fd, bytes.data(), bytes.size())) {
        const int reason = errno != 0 ? errno : EIO;
        error = Describe(path, "cannot be read", reason);
        close(fd);
        return reason;
    }
    Bytes_ = std::move(bytes);
    FileDescriptor = fd;
    return 0;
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
    // The file first: a write the file refused leaves the memory copy as the file still is.
    if (FileDescriptor >= 0 && !WriteAll(FileDescriptor, updated.data(), updated.size(), address))
        return false;
    std::copy(updated.begin(), updated.end(), Bytes_.begin() + address);
    return true;
}
