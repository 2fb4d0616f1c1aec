#include "DynamicLibrary.h"

#include "ThreadLastError.h"

#include <windows.h>

namespace {

HMODULE AsModule(void *handle) { return static_cast<HMODULE>(handle); }

} // namespace

bool TDynamicLibrary::Open(const std::string &fileName, std::string &error) {
    Close();
    // A name with a path part would be opened from wherever it points; only bare names are
    // accepted so that the two search places below alone decide.
    if (fileName.empty() || fileName.find_first_of("/\\:") != std::string::npos) {
        error = fileName + ": not a bare library file name";
        return false;
    }
    // The program's own folder and the system folder only: never the working directory or PATH.
    handle_ = LoadLibraryExA(fileName.c_str(), nullptr,
                             LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (handle_ == nullptr) {
        const DWORD code = GetLastError();
        error = "error " + std::to_string(code) + ": " + SystemErrorText(code);
        return false;
    }
    return true;
}

void *TDynamicLibrary::Entry(const std::string &name) const {
    if (handle_ == nullptr)
        return nullptr;
    return reinterpret_cast<void *>(GetProcAddress(AsModule(handle_), name.c_str()));
}

std::string TDynamicLibrary::FilePath() const {
    if (handle_ == nullptr)
        return {};
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(AsModule(handle_), path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::string(path, length) : std::string();
}

void TDynamicLibrary::Close() {
    if (handle_ != nullptr) {
        FreeLibrary(AsModule(handle_));
        handle_ = nullptr;
    }
}

void RestrictLibrarySearchToSafePlaces() {
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}
