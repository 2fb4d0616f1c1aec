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
    // In UTF-8 from the wide name, so that a folder outside the ANSI code page comes through;
    // the buffer grows until the whole path fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(AsModule(handle_), path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), utf8.data(), size, nullptr, nullptr);
    return utf8;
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
