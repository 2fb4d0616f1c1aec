#include "FileSystem.h"

#include "ThreadLastError.h"
#include "WideText.h"

#include <windows.h>

bool FileExists(const std::string &path) {
    return GetFileAttributesW(WideText(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::string &path) {
    const DWORD attributes = GetFileAttributesW(WideText(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool ReadWholeFile(const std::string &path, std::string &contents, std::string &error) {
    const HANDLE file = CreateFileW(WideText(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = SystemErrorText(GetLastError());
        return false;
    }
    contents.clear();
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            error = SystemErrorText(GetLastError());
            CloseHandle(file);
            return false;
        }
        if (got == 0)
            break;
        contents.append(buffer, got);
    }
    CloseHandle(file);
    return true;
}

std::string PathInFolder(const std::string &folder, const std::string &name) {
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        return folder + name;
    return folder + "\\" + name;
}
