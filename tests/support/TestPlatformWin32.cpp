#include "tests/support/TestPlatform.h"

#include <windows.h>

#include <cstdlib>
#include <string>

// _putenv_s changes the C runtime's copy, which getenv in the simulated DLL reads (both use the
// same runtime DLL), and the process environment that child processes inherit.
void SetEnvironmentValue(const std::string &name, const std::string &value) { _putenv_s(name.c_str(), value.c_str()); }

// An empty value removes the variable.
void UnsetEnvironmentValue(const std::string &name) { _putenv_s(name.c_str(), ""); }

bool LibraryIsLoaded(const std::string &fileName) { return GetModuleHandleA(fileName.c_str()) != nullptr; }

void *LoadedLibraryEntry(const std::string &fileName, const std::string &entry) {
    // GetModuleHandleA takes no reference, so nothing is to be released.
    HMODULE module = GetModuleHandleA(fileName.c_str());
    if (module == nullptr)
        return nullptr;
    return reinterpret_cast<void *>(GetProcAddress(module, entry.c_str()));
}

void *LoadLibraryFile(const std::string &path, std::string &error) {
    // A full path: the module is this file, whatever else is loaded under the same base name.
    HMODULE library = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (library == nullptr)
        error = path + ": error " + std::to_string(GetLastError());
    return library;
}

void *LibraryFileEntry(void *library, const std::string &entry) {
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), entry.c_str()));
}

void UnloadLibraryFile(void *library) { FreeLibrary(static_cast<HMODULE>(library)); }
