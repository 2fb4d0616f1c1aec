#include "cli/JournalFile.h"

#include "cli/WideText.h"
#include "device/ThreadLastError.h"

#include <windows.h>

#include <algorithm>

namespace {

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// An OVERLAPPED that names a byte offset of a synchronous handle.
OVERLAPPED At(uint64_t offset) {
    OVERLAPPED overlapped{};
    overlapped.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return overlapped;
}

} // namespace

TJournalFile::~TJournalFile() {
    // Closing the handle releases the lock.
    if (handle_ != -1)
        CloseHandle(Handle(handle_));
}

bool TJournalFile::Open(const std::string &path, bool append) {
    path_ = path;
    // Shared for reading and writing: other programs open it too and wait for the lock, which
    // is what keeps them apart. A link (a reparse point) is opened as itself and refused.
    const HANDLE file = CreateFileW(WideText(path).c_str(), append ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    append ? OPEN_ALWAYS : OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        missing_ = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
        error_ = path + ": " + SystemErrorText(code);
        return false;
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file, &information)) {
        error_ = path + ": " + SystemErrorText(GetLastError());
        return false;
    }
    if ((information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
        GetFileType(file) != FILE_TYPE_DISK) {
        error_ = path + ": not a regular file";
        return false;
    }
    // The whole of any length the file may reach; waits for the program that holds it.
    OVERLAPPED whole = At(0);
    if (!LockFileEx(file, append ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0, MAXDWORD, MAXDWORD, &whole)) {
        error_ = path + ": " + SystemErrorText(GetLastError());
        return false;
    }
    return true;
}

bool TJournalFile::Size(uint64_t &size) {
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(Handle(handle_), &length)) {
        error_ = path_ + ": " + SystemErrorText(GetLastError());
        return false;
    }
    size = static_cast<uint64_t>(length.QuadPart);
    return true;
}

bool TJournalFile::ReadAt(uint64_t offset, std::size_t length, std::string &bytes) {
    bytes.assign(length, '\0');
    std::size_t done = 0;
    while (done < length) {
        OVERLAPPED at = At(offset + done);
        DWORD got = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(length - done, 1u << 30));
        if (!ReadFile(Handle(handle_), bytes.data() + done, chunk, &got, &at) || got == 0) {
            const DWORD code = GetLastError();
            error_ = path_ + ": " +
                     (got == 0 && code == ERROR_SUCCESS ? std::string("shorter than it was a moment ago")
                                                        : SystemErrorText(code));
            return false;
        }
        done += got;
    }
    return true;
}

bool TJournalFile::Append(const std::string &text) {
    // At the end as it is under the lock: no other program that keeps to the lock writes
    // meanwhile, which is what O_APPEND gives on POSIX.
    uint64_t before = 0;
    if (!Size(before))
        return false;
    OVERLAPPED end = At(before);
    DWORD written = 0;
    const BOOL wrote = WriteFile(Handle(handle_), text.data(), static_cast<DWORD>(text.size()), &written, &end);
    if (!wrote || written != text.size()) {
        const DWORD code = wrote ? ERROR_DISK_FULL : GetLastError();
        if (written > 0) {
            FILE_END_OF_FILE_INFO cut{};
            cut.EndOfFile.QuadPart = static_cast<LONGLONG>(before);
            if (SetFileInformationByHandle(Handle(handle_), FileEndOfFileInfo, &cut, sizeof cut))
                FlushFileBuffers(Handle(handle_));
        }
        error_ = path_ + ": " + SystemErrorText(code);
        return false;
    }
    if (!FlushFileBuffers(Handle(handle_))) {
        error_ = path_ + ": " + SystemErrorText(GetLastError());
        return false;
    }
    return true;
}
