#include "TestPlatform.h"

#include <windows.h>

#include <cstdlib>

// _putenv_s changes the C runtime's copy, which getenv in the simulated DLL reads (both use the
// same runtime DLL), and the process environment that child processes inherit.
void SetEnvironmentValue(const std::string &name, const std::string &value) {
    _putenv_s(name.c_str(), value.c_str());
}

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
