#include "device/SystemLibraryEntry.h"

#include <windows.h>

void *SystemLibraryEntry(const wchar_t *library, const char *entry) {
    // Only the system folder is searched. The library is never freed: an entry handed out stays
    // valid for the process.
    const HMODULE module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr)
        return nullptr;
    return reinterpret_cast<void *>(GetProcAddress(module, entry));
}
