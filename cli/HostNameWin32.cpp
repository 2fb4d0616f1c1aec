/*
 * Takes the DNS host name from GetComputerNameExW, using the length it returns, and converts it to
 * UTF-8.
 */
#include "cli/HostName.h"

#include "cli/WideText.h"

#include <windows.h>

std::string HostName() {
    wchar_t name[256] = {};
    DWORD size = 256;
    if (!GetComputerNameExW(ComputerNameDnsHostname, name, &size))
        return {};
    return Utf8Text(std::wstring(name, size));
}
