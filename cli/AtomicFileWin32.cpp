#include "AtomicFile.h"

#include "ThreadLastError.h"
#include "WideText.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>

namespace {

std::string Reason(const std::string &path, DWORD code) { return path + ": " + SystemErrorText(code); }

// A name beside path that no other file has: the process id and a counter.
std::wstring TemporaryName(const std::wstring &path) {
    static std::atomic<unsigned> counter{0};
    return path + L"." + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(++counter) + L".tmp";
}

bool WriteAll(HANDLE file, const std::string &contents) {
    std::size_t written = 0;
    while (written < contents.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(contents.size() - written, 1u << 20));
        DWORD wrote = 0;
        if (!WriteFile(file, contents.data() + written, chunk, &wrote, nullptr))
            return false;
        if (wrote == 0) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        written += wrote;
    }
    return true;
}

} // namespace

bool WriteFileAtomically(const std::string &path, const std::string &contents, bool overwrite, std::string &error) {
    if (!overwrite && FileExists(path)) {
        error = path + " exists already (--overwrite replaces it)";
        return false;
    }
    const std::wstring finalName = WideText(path);
    const std::wstring temporary = TemporaryName(finalName);
    // CREATE_NEW: never a file that is there already.
    const HANDLE file =
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = Reason(path, GetLastError());
        return false;
    }
    if (!WriteAll(file, contents) || !FlushFileBuffers(file)) {
        error = Reason(path, GetLastError());
        CloseHandle(file);
        DeleteFileW(temporary.c_str());
        return false;
    }
    if (!CloseHandle(file)) {
        error = Reason(path, GetLastError());
        DeleteFileW(temporary.c_str());
        return false;
    }
    // Without MOVEFILE_REPLACE_EXISTING the move fails where a name exists, so a file another
    // program made meanwhile stays.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (overwrite ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!MoveFileExW(temporary.c_str(), finalName.c_str(), flags)) {
        const DWORD code = GetLastError();
        error = code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS
                    ? path + " exists already (--overwrite replaces it)"
                    : Reason(path, code);
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}
