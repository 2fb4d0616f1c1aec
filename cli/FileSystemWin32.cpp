#include "cli/FileSystem.h"

#include "cli/WideText.h"
#include "device/ThreadLastError.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <iterator>
#include <random>

std::string PathInFolder(const std::string &folder, const std::string &name) {
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        return folder + name;
    return folder + "\\" + name;
}

namespace {

bool IsTrailingDotOrSpace(wchar_t c) { return c == L'.' || c == L' '; }

// The names Windows takes for a device in any folder, whatever the extension, the letter case
// and trailing dots and spaces: writing to "nul.json" or "reports\COM1.bin" reaches the device.
bool IsDosDeviceName(const std::wstring &path) {
    std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
    if (name.size() >= 2 && name[1] == L':')
        name.erase(0, 2); // a drive-relative "C:NUL"
    // What comes before a stream's or device's colon and before the extension.
    name = name.substr(0, std::min(name.find(L':'), name.find(L'.')));
    while (!name.empty() && IsTrailingDotOrSpace(name.back()))
        name.pop_back();
    for (wchar_t &c : name)
        c = static_cast<wchar_t>(std::towupper(c));
    static const wchar_t *const Devices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    if (std::find_if(std::begin(Devices), std::end(Devices), [&](const wchar_t *device) { return name == device; }) !=
        std::end(Devices))
        return true;
    return name.size() == 4 && (name.compare(0, 3, L"COM") == 0 || name.compare(0, 3, L"LPT") == 0) &&
           name[3] >= L'1' && name[3] <= L'9';
}

// The path as Windows resolves it: absolute, "." and ".." steps gone, trailing dots and spaces
// of a name dropped (a \\?\ path stays as it is); empty when it cannot be made.
std::wstring FullPath(const std::wstring &path) {
    std::wstring full(32768, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size())
        return {};
    full.resize(length);
    return full;
}

// Equal as the file system compares names: ordinally, without regard to case.
bool SameNameText(const std::wstring &a, const std::wstring &b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

struct TFileIdentity {
    bool Known = false;
    DWORD Volume = 0;
    DWORD IndexHigh = 0;
    DWORD IndexLow = 0;
};

// The volume and file index of what exists at path (a file or a folder; a link itself).
TFileIdentity FileIdentity(const std::wstring &path) {
    TFileIdentity identity;
    const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return identity;
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(file, &information)) {
        identity.Known = true;
        identity.Volume = information.dwVolumeSerialNumber;
        identity.IndexHigh = information.nFileIndexHigh;
        identity.IndexLow = information.nFileIndexLow;
    }
    CloseHandle(file);
    return identity;
}

bool SameIdentity(const TFileIdentity &a, const TFileIdentity &b) {
    return a.Known && b.Known && a.Volume == b.Volume && a.IndexHigh == b.IndexHigh && a.IndexLow == b.IndexLow;
}

} // namespace

TPathKind PathKind(const std::string &path) {
    const std::wstring wide = WideText(path);
    if (IsDosDeviceName(wide))
        return TPathKind::Other;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return TPathKind::Missing;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return TPathKind::Link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return TPathKind::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return TPathKind::Other;
    return attributes & FILE_ATTRIBUTE_READONLY ? TPathKind::ReadOnlyFile : TPathKind::RegularFile;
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
    // Joined with one separator: a \\?\ path takes a doubled one literally.
    const std::wstring probe = WideText(PathInFolder(folder, ".vorlix-" + std::to_string(random()) + ".tmp"));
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

void RemoveEmptyFolder(const std::string &folder) { RemoveDirectoryW(WideText(folder).c_str()); }

bool NameOneFile(const std::string &a, const std::string &b) {
    const std::wstring fullA = FullPath(WideText(a));
    const std::wstring fullB = FullPath(WideText(b));
    if (fullA.empty() || fullB.empty())
        return false;
    if (SameNameText(fullA, fullB))
        return true;
    const TFileIdentity fileA = FileIdentity(fullA);
    const TFileIdentity fileB = FileIdentity(fullB);
    if (fileA.Known && fileB.Known)
        return SameIdentity(fileA, fileB);
    // A file not made yet: its name in a folder that is one under both spellings (a short 8.3
    // name, a junction).
    const std::size_t separatorA = fullA.find_last_of(L'\\');
    const std::size_t separatorB = fullB.find_last_of(L'\\');
    if (separatorA == std::wstring::npos || separatorB == std::wstring::npos ||
        !SameNameText(fullA.substr(separatorA + 1), fullB.substr(separatorB + 1)))
        return false;
    return SameIdentity(FileIdentity(fullA.substr(0, separatorA + 1)), FileIdentity(fullB.substr(0, separatorB + 1)));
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
