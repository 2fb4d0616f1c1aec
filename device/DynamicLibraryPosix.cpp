#include "device/DynamicLibrary.h"

#include <dlfcn.h>
#include <link.h>

bool TDynamicLibrary::Open(const std::string &fileName, std::string &error) {
    Close();
    // A name with a slash would be opened relative to the working directory; only bare
    // names are accepted so that the loader's search path alone decides.
    if (fileName.empty() || fileName.find('/') != std::string::npos) {
        error = fileName + ": not a bare library file name";
        return false;
    }
    handle_ = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char *reason = dlerror();
        error = reason != nullptr ? reason : fileName + ": cannot be loaded";
        return false;
    }
    return true;
}

void *TDynamicLibrary::Entry(const std::string &name) const {
    if (handle_ == nullptr)
        return nullptr;
    return dlsym(handle_, name.c_str());
}

std::string TDynamicLibrary::FilePath() const {
    link_map *map = nullptr;
    if (handle_ == nullptr || dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr)
        return {};
    return map->l_name;
}

void TDynamicLibrary::Close() {
    if (handle_ != nullptr) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

void RestrictLibrarySearchToSafePlaces() {}
