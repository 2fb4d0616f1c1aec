#pragma once

// The file operations the image file is made of, one file per platform behind this header:
// ImageFileSystemPosix.cpp (open, flock, pread, renameat2) and ImageFileSystemWin32.cpp
// (CreateFile, LockFileEx, positional ReadFile, MoveFileEx). Files are C runtime descriptors
// on both; each call returns 0 or the platform's last-error code.

#include <cstddef>
#include <cstdint>
#include <string>

// The codes the image file reports for its own failures, as the platform's last-error code:
// errno values on POSIX systems (EBUSY, EINVAL, EIO), the system's error codes on Windows
// (ERROR_BUSY, ERROR_INVALID_DATA, ERROR_IO_DEVICE).
extern const int ImageFileBusy;      // another program holds the image
extern const int ImageFileWrongSize; // the file is not an image's size
extern const int ImageFileIoError;   // a failure that must not read as "no device"

namespace ImageFileSystem {

// Codes the shared logic tells apart: the file or its folder is missing; the name is taken.
bool IsMissing(int code);
extern const int NameTaken;

int OpenExisting(const std::string &path, int &fd);
// A new file of a fresh name beside path (same folder, so that the move below stays on one
// volume), readable as a file made by open with mode 0644 would be.
int CreateTemporaryBeside(const std::string &path, std::string &temporary, int &fd);
// The exclusive lock, without waiting: ImageFileBusy while another program holds it.
int Lock(int fd);
int Size(int fd, uint64_t &size);
// Until all size bytes are moved; false with the code in code otherwise.
bool WriteAll(int fd, const uint8_t *data, std::size_t size, uint64_t offset, int &code);
bool ReadAll(int fd, uint8_t *data, std::size_t size, uint64_t offset, int &code);
int Flush(int fd);
// Moves from to to, never over an existing file (NameTaken then).
int MoveIntoPlace(const std::string &from, const std::string &to);
void Close(int fd);
void Remove(const std::string &path);
// errno for a failed Write or Read of an open image, which the simulator reports as such.
int TransferErrno(int code);

} // namespace ImageFileSystem
