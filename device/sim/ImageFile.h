#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The image file behind a simulated EEPROM, and the simulator's only access to the file
// system. While open, the file is locked (exclusive, non-blocking) so that a second program
// cannot serve the same image from a copy of its own.
class TImageFile {
public:
    TImageFile() = default;
    ~TImageFile();
    TImageFile(const TImageFile &) = delete;
    TImageFile &operator=(const TImageFile &) = delete;

    // Opens and locks path and reads it into bytes. A missing file is made from defaultBytes:
    // written to a temporary file in the same folder, then renamed into place, so that a
    // failed creation leaves no partial image. On failure returns the last-error code
    // (ImageFileBusy: another program holds the image; ImageFileWrongSize: the file is not
    // size bytes long; both in ImageFileSystem.h) and sets error.
    int Open(const std::string &path, const std::vector<uint8_t> &defaultBytes, std::vector<uint8_t> &bytes,
             std::string &error);
    // Stores size bytes at address; false, with errno set, when the file did not take them all.
    bool Write(uint32_t address, const uint8_t *data, std::size_t size);
    // Reads size bytes at address into data; false, with errno set, when the file did not give them all.
    bool Read(uint32_t address, uint8_t *data, std::size_t size) const;
    bool IsOpen() const { return FileDescriptor >= 0; }
    // Closes the file, which lets go of the lock.
    void Close();

private:
    int Create(const std::string &path, const std::vector<uint8_t> &defaultBytes, std::string &error);
    int Adopt(int fd, const std::string &path, std::size_t size, std::vector<uint8_t> &bytes, std::string &error);

    int FileDescriptor = -1;
};
