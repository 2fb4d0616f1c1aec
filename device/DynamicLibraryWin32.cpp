#include "device/DynamicLibrary.h"

#include "device/LoadFailureText.h"
#include "device/PeMachine.h"
#include "device/ProgramFolder.h"
#include "device/ThreadLastError.h"

#include <windows.h>

namespace {

HMODULE AsModule(void *handle) { return static_cast<HMODULE>(handle); }

std::string FolderOf(const std::string &path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The second place the library is searched, after ProgramFolder().
std::string SystemFolder() {
    char path[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryA(path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::string(path, length) : std::string();
}

bool IsFile(const std::string &path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Why fileName could not be loaded. A library of the other architecture (error 193, which the
// system words as a bad program file) is named as such with the build to use; anything else
// gets the system's words and the folders searched.
std::string LoadFailure(const std::string &fileName, DWORD code) {
    const std::string programFolder = ProgramFolder();
    const std::string systemFolder = SystemFolder();
    if (code == ERROR_BAD_EXE_FORMAT) {
        const TPeMachine program = sizeof(void *) == 8 ? TPeMachine::X64 : TPeMachine::X86;
        for (const std::string &folder : {programFolder, systemFolder}) {
            const std::string path = folder + "\\" + fileName;
            if (folder.empty() || !IsFile(path))
                continue;
            // The first one found is the one the loader took.
            const TPeMachine library = ReadPeMachine(path);
            if ((library == TPeMachine::X86 || library == TPeMachine::X64) && library != program)
                return ArchitectureMismatchText(fileName, path, library, program, VORLIX_VERSION);
            break;
        }
    }
    return "error " + std::to_string(code) + ": " + SystemErrorText(code, fileName) + ". " +
           SearchedFoldersText(fileName, programFolder, systemFolder);
}

} // namespace

std::string ProgramFolder() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? FolderOf(std::string(path, length)) : std::string();
}

bool TDynamicLibrary::Open(const std::string &fileName, std::string &error) {
    Close();
    // A name with a path part would be opened from wherever it points; only bare names are
    // accepted so that the two search places below alone decide.
    if (fileName.empty() || fileName.find_first_of("/\\:") != std::string::npos) {
        error = fileName + ": not a bare library file name";
        return false;
    }
    // The program's own folder and the system folder only: never the working directory or PATH.
    handle_ =
        LoadLibraryExA(fileName.c_str(), nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (handle_ == nullptr) {
        error = LoadFailure(fileName, GetLastError());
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
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0, nullptr, nullptr);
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
