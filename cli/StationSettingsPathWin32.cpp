#include "cli/StationSettingsPath.h"

#include "cli/WideText.h"

#include <windows.h>

#include <vector>

// From the environment (kernel32) rather than SHGetKnownFolderPath: the program loads no shell
// library at start. APPDATA is the roaming application data folder the shell names.
std::string DefaultStationSettingsPath() {
    const DWORD size = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
    if (size == 0)
        return {};
    std::vector<wchar_t> folder(size);
    const DWORD length = GetEnvironmentVariableW(L"APPDATA", folder.data(), size);
    if (length == 0 || length >= size)
        return {};
    return Utf8Text(std::wstring(folder.data(), length)) + "\\Vorlix\\station.json";
}
