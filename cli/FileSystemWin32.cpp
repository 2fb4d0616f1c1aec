#include "cli/FileSystem.h"

#include "cli/WideText.h"
#include "device/ThreadLastError.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <random>

std::string PathInFolder(const std::string &folder, const std::string &name) {
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        return folder + name;
    return folder + "\\" + name;
}

TPathKind PathKind(const std::string &path) {
    const DWORD attributes = GetFileAttributesW(WideText(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return TPathKind::Missing;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return TPathKind::Link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return TPathKind::Folder;
    return attributes & FILE_ATTRIBUTE_DEVICE ? TPathKind::Other : TPathKind::RegularFile;
}

std::string FolderProblem(const std::string &folder) {
    const std::wstring wide = WideText(folder);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return SystemErrorText(GetLastError());
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return SystemErrorText(ERROR_DIRECTORY);
    // Windows' permissions are lists that only a try answers: a file made and gone at once.
    std::random_device random;
    const std::wstring probe = wide + L"\\.vorlix-" + std::to_wstring(random()) + L".tmp";
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return SystemErrorText(GetLastError());
    CloseHandle(file);
    return {};
}

std::string MakeFolder(const std::string &folder) {
    if (!CreateDirectoryW(WideText(folder).c_str(), nullptr))
        return SystemErrorText(GetLastError());
    return {};
}

void RemoveEmptyFolder(const std::string &folder) {
    RemoveDirectoryW(WideText(folder).c_str());
}

std::string CanonicalFolder(const std::string &folder) {
    const std::wstring wide = WideText(folder);
    if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES)
        return {};
    wchar_t full[32768];
    const DWORD length = GetFullPathNameW(wide.c_str(), 32768, full, nullptr);
    if (length == 0 || length >= 32768)
        return {};
    std::wstring path(full, length);
    std::transform(path.begin(), path.end(), path.begin(), [](wchar_t c) { return std::towlower(c); });
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/'))
        path.pop_back();
    return Utf8Text(path);
}

TFileRead ReadRegularFile(const std::string &path, std::size_t limit) {
    TFileRead result;
    // A folder cannot be opened as a file at all: say what it is rather than "Access denied".
    const DWORD attributes = GetFileAttributesW(WideText(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        result.Error = "is a folder, not a file";
        return result;
    }
    const HANDLE file = CreateFileW(WideText(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        result.Error = SystemErrorText(GetLastError());
        return result;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        result.Error = "not a regular file";
        CloseHandle(file);
        return result;
    }
    result.Bytes.resize(limit);
    std::size_t done = 0;
    while (done < limit) {
        DWORD got = 0;
        if (!ReadFile(file, result.Bytes.data() + done, static_cast<DWORD>(limit - done), &got, nullptr)) {
            result.Error = SystemErrorText(GetLastError());
            CloseHandle(file);
            return result;
        }
        if (got == 0)
            break;
        done += got;
    }
    CloseHandle(file);
    result.Bytes.resize(done);
    result.Read = true;
    return result;
}
