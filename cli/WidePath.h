#pragma once

// Windows only: the program holds paths as UTF-8 and hands them to the wide-character file
// calls, so that names outside the ANSI code page work.

#include <windows.h>

#include <string>

inline std::wstring WidePath(const std::string &path) {
    if (path.empty())
        return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), length);
    return wide;
}
