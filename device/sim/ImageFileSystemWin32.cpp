#include "device/sim/ImageFile.h"
#include "device/sim/ImageFileSystem.h"

#include <windows.h>

#include <io.h>

#include <cerrno>
#include <fcntl.h>
#include <random>

const int ImageFileBusy = ERROR_BUSY;
const int ImageFileWrongSize = ERROR_INVALID_DATA;
const int ImageFileIoError = ERROR_IO_DEVICE;

namespace {

// The lock covers one byte far past the end of any image: Windows locks are mandatory, so a
// lock on the image's own bytes would stop every other reader of the file, while this one
// only stops a second program from taking the same lock.
constexpr DWORD LockOffsetHigh = 0x7FFFFFFF;

// Read, written, and renamed or deleted while open: the other programs and the image's own
// temporary copy need all three.
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE AsHandle(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

int LastCode() { return static_cast<int>(GetLastError()); }

OVERLAPPED At(uint64_t offset) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return position;
}

// The C runtime's descriptor for a file handle, which then owns it.
int Adopted(HANDLE file, int &fd) {
    fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
    if (fd >= 0)
        return 0;
    CloseHandle(file);
    return ERROR_TOO_MANY_OPEN_FILES;
}

// Positional reads and writes, as pread and pwrite: the file pointer is not used. endCode is
// the code of a transfer that moved nothing.
template <typename TByte, typename TTransfer>
bool MoveAll(TTransfer transfer, int fd, TByte *data, std::size_t size, uint64_t offset, DWORD endCode, int &code) {
    const HANDLE file = AsHandle(fd);
    while (size > 0) {
        OVERLAPPED position = At(offset);
        DWORD moved = 0;
        const DWORD chunk = size > 0x10000000u ? 0x10000000u : static_cast<DWORD>(size);
        if (!transfer(file, data, chunk, &moved, &position)) {
            code = LastCode();
            return false;
        }
        if (moved == 0) {
            code = static_cast<int>(endCode);
            return false;
        }
        data += moved;
        size -= moved;
        offset += moved;
    }
    return true;
}

} // namespace

namespace ImageFileSystem {

const int NameTaken = ERROR_ALREADY_EXISTS;

bool IsMissing(int code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

int OpenExisting(const std::string &path, int &fd) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, ShareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return LastCode();
    return Adopted(file, fd);
}

int CreateTemporaryBeside(const std::string &path, std::string &temporary, int &fd) {
    std::random_device random;
    HANDLE file = INVALID_HANDLE_VALUE;
    int reason = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100 && reason == ERROR_FILE_EXISTS; ++attempt) {
        temporary = path + "." + std::to_string(random());
        file = CreateFileA(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, ShareAll, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        reason = file == INVALID_HANDLE_VALUE ? LastCode() : 0;
    }
    if (reason != 0)
        return reason;
    reason = Adopted(file, fd);
    if (reason != 0)
        DeleteFileA(temporary.c_str());
    return reason;
}

int Lock(int fd) {
    OVERLAPPED position = At(0);
    position.OffsetHigh = LockOffsetHigh;
    if (LockFileEx(AsHandle(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &position))
        return 0;
    const int code = LastCode();
    return code == ERROR_LOCK_VIOLATION ? ImageFileBusy : code;
}

int Size(int fd, uint64_t &size) {
    LARGE_INTEGER fileSize{};
    if (!GetFileSizeEx(AsHandle(fd), &fileSize))
        return LastCode();
    size = static_cast<uint64_t>(fileSize.QuadPart);
    return 0;
}

bool WriteAll(int fd, const uint8_t *data, std::size_t size, uint64_t offset, int &code) {
    return MoveAll([](HANDLE file, const uint8_t *bytes, DWORD chunk, DWORD *moved,
                      OVERLAPPED *position) { return WriteFile(file, bytes, chunk, moved, position) != 0; },
                   fd, data, size, offset, ERROR_WRITE_FAULT, code);
}

bool ReadAll(int fd, uint8_t *data, std::size_t size, uint64_t offset, int &code) {
    return MoveAll([](HANDLE file, uint8_t *bytes, DWORD chunk, DWORD *moved,
                      OVERLAPPED *position) { return ReadFile(file, bytes, chunk, moved, position) != 0; },
                   fd, data, size, offset, ERROR_HANDLE_EOF, code);
}

int Flush(int fd) { return FlushFileBuffers(AsHandle(fd)) ? 0 : LastCode(); }

// Without MOVEFILE_REPLACE_EXISTING the move refuses to replace an image made meanwhile.
int MoveIntoPlace(const std::string &from, const std::string &to) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH))
        return 0;
    const int code = LastCode();
    return code == ERROR_FILE_EXISTS ? NameTaken : code;
}

void Close(int fd) { _close(fd); }

void Remove(const std::string &path) { DeleteFileA(path.c_str()); }

// The simulator reports a failed transfer of an open image as an I/O error.
int TransferErrno(int) { return EIO; }

} // namespace ImageFileSystem
