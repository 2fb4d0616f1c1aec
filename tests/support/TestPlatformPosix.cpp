/*
 * Backs the test platform with POSIX calls: setenv and unsetenv for the environment, dlopen with
 * RTLD_NOLOAD to look into libraries already loaded, and plain dlopen, dlsym and dlclose for a
 * library file loaded on its own.
 */
#include "tests/support/TestPlatform.h"

#include <dlfcn.h>

#include <cstdlib>

void SetEnvironmentValue(const std::string &name, const std::string &value) { setenv(name.c_str(), value.c_str(), 1); }

void UnsetEnvironmentValue(const std::string &name) { unsetenv(name.c_str()); }

bool LibraryIsLoaded(const std::string &fileName) {
    // RTLD_NOLOAD finds only a library that is already loaded, but the handle it returns still
    // holds a reference, so dlclose drops it.
    void *handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    dlclose(handle);
    return true;
}

void *LoadedLibraryEntry(const std::string &fileName, const std::string &entry) {
    // RTLD_NOLOAD only looks the library up; the dlclose drops the reference this took.
    void *handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return nullptr;
    void *address = dlsym(handle, entry.c_str());
    dlclose(handle);
    return address;
}

void *LoadLibraryFile(const std::string &path, std::string &error) {
    // RTLD_LOCAL keeps this copy's symbols out of global lookup, so they do not answer for another
    // copy.
    void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        error = dlerror();
    return library;
}

void *LibraryFileEntry(void *library, const std::string &entry) { return dlsym(library, entry.c_str()); }

void UnloadLibraryFile(void *library) { dlclose(library); }
