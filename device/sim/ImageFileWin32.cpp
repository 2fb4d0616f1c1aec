#include "ImageFile.h"

#include "ThreadLastError.h"

#include <windows.h>

#include <io.h>

#include <cerrno>
#include <fcntl.h>
#include <random>

namespace {

// The lock covers one byte far past the end of any image: Windows locks are mandatory, so a
// lock on the image's own bytes would stop every other reader of the file, while this one
// only stops a second program from taking the same lock.
constexpr DWORD LockOffsetHigh = 0x7FFFFFFF;

// Read, written, and renamed or deleted while open: the other programs and the image's own
// temporary copy need all three.
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE AsHandle(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

OVERLAPPED At(uint64_t offset) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return position;
}

bool Lock(HANDLE file) {
    OVERLAPPED position = At(0);
    position.OffsetHigh = LockOffsetHigh;
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &position) != 0;
}

// Positional reads and writes, as pread and pwrite: the file pointer is not used.
bool WriteAll(HANDLE file, const uint8_t *data, std::size_t size, uint64_t offset) {
    while (size > 0) {
        OVERLAPPED position = At(offset);
        DWORD written = 0;
        const DWORD chunk = size > 0x10000000u ? 0x10000000u : static_cast<DWORD>(size);
        if (!WriteFile(file, data, chunk, &written, &position))
            return false;
        if (written == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        data += written;
        size -= written;
        offset += written;
    }
    return true;
}

bool ReadAll(HANDLE file, uint8_t *data, std::size_t size, uint64_t offset) {
    while (size > 0) {
        OVERLAPPED position = At(offset);
        DWORD got = 0;
        const DWORD chunk = size > 0x10000000u ? 0x10000000u : static_cast<DWORD>(size);
        if (!ReadFile(file, data, chunk, &got, &position))
            return false;
        if (got == 0) {
            SetLastError(ERROR_HANDLE_EOF);
            return false;
        }
        data += got;
        size -= got;
        offset += got;
    }
    return true;
}

std::string Describe(const std::string &path, const char *what, DWORD error) {
    return "VORLIX_SIM_IMAGE: " + path + ": " + what + ": " + SystemErrorText(error);
}

// The C runtime's descriptor for a file handle, which then owns it.
int Adopted(HANDLE file) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
    if (fd < 0)
        CloseHandle(file);
    return fd;
}

} // namespace

TImageFile::~TImageFile() { Close(); }

void TImageFile::Close() {
    if (FileDescriptor >= 0) {
        _close(FileDescriptor);
        FileDescriptor = -1;
    }
}

int TImageFile::Open(const std::string &path, const std::vector<uint8_t> &defaultBytes, std::vector<uint8_t> &bytes,
                     std::string &error) {
    Close();
    // A second round only when another program created the file between the two steps.
    for (int round = 0; round < 2; ++round) {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, ShareAll, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            const int fd = Adopted(file);
            if (fd < 0) {
                error = Describe(path, "cannot be opened", ERROR_TOO_MANY_OPEN_FILES);
                return ERROR_TOO_MANY_OPEN_FILES;
            }
            return Adopt(fd, path, defaultBytes.size(), bytes, error);
        }
        const DWORD reason = GetLastError();
        // A missing folder is left to the creation below, which names the failure.
        if (reason != ERROR_FILE_NOT_FOUND && reason != ERROR_PATH_NOT_FOUND) {
            error = Describe(path, "cannot be opened", reason);
            return static_cast<int>(reason);
        }
        const int created = Create(path, defaultBytes, error);
        if (created == 0)
            bytes = defaultBytes;
        if (created != ERROR_ALREADY_EXISTS)
            return created;
    }
    error = Describe(path, "cannot be opened", ERROR_ALREADY_EXISTS);
    return ERROR_ALREADY_EXISTS;
}

int TImageFile::Create(const std::string &path, const std::vector<uint8_t> &defaultBytes, std::string &error) {
    // A fresh temporary name beside the image, so the rename below stays on one volume.
    std::random_device random;
    std::string temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD reason = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100 && reason == ERROR_FILE_EXISTS; ++attempt) {
        temporary = path + "." + std::to_string(random());
        file = CreateFileA(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, ShareAll, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        reason = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    }
    if (reason != 0) {
        error = Describe(path, "cannot be created", reason);
        return static_cast<int>(reason);
    }
    // Locked before it has its name, so no other program can take it in between.
    if (!Lock(file) || !WriteAll(file, defaultBytes.data(), defaultBytes.size(), 0) || !FlushFileBuffers(file)) {
        reason = GetLastError();
        error = Describe(path, "cannot be written", reason);
    } else if (!MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
        // Without MOVEFILE_REPLACE_EXISTING the move refuses to replace an image made meanwhile.
        reason = GetLastError();
        if (reason == ERROR_FILE_EXISTS)
            reason = ERROR_ALREADY_EXISTS;
        if (reason != ERROR_ALREADY_EXISTS)
            error = Describe(path, "cannot be created", reason);
    }
    if (reason != 0) {
        CloseHandle(file);
        DeleteFileA(temporary.c_str());
        return static_cast<int>(reason);
    }
    FileDescriptor = Adopted(file);
    return FileDescriptor >= 0 ? 0 : ERROR_TOO_MANY_OPEN_FILES;
}

int TImageFile::Adopt(int fd, const std::string &path, std::size_t size, std::vector<uint8_t> &bytes,
                      std::string &error) {
    HANDLE file = AsHandle(fd);
    if (!Lock(file)) {
        const DWORD code = GetLastError();
        const DWORD reason = code == ERROR_LOCK_VIOLATION ? ImageFileBusy : code;
        error = reason == ImageFileBusy ? "VORLIX_SIM_IMAGE: " + path + " is in use by another program."
                                     : Describe(path, "cannot be locked", reason);
        _close(fd);
        return static_cast<int>(reason);
    }
    LARGE_INTEGER fileSize{};
    if (!GetFileSizeEx(file, &fileSize) || static_cast<uint64_t>(fileSize.QuadPart) != size) {
        error = "VORLIX_SIM_IMAGE: " + path + " holds " + std::to_string(fileSize.QuadPart) + " bytes, not " +
                std::to_string(size) + ".";
        _close(fd);
        return ImageFileWrongSize;
    }
    std::vector<uint8_t> contents(size);
    if (!ReadAll(file, contents.data(), contents.size(), 0)) {
        const DWORD reason = GetLastError();
        error = Describe(path, "cannot be read", reason);
        _close(fd);
        return static_cast<int>(reason);
    }
    bytes = std::move(contents);
    FileDescriptor = fd;
    return 0;
}

bool TImageFile::Write(uint32_t address, const uint8_t *data, std::size_t size) {
    if (WriteAll(AsHandle(FileDescriptor), data, size, address))
        return true;
    // The caller reports errno.
    errno = EIO;
    return false;
}

bool TImageFile::Read(uint32_t address, uint8_t *data, std::size_t size) const {
    if (ReadAll(AsHandle(FileDescriptor), data, size, address))
        return true;
    errno = EIO;
    return false;
}
