#pragma once

#include <string>

// A dynamic library opened by file name through the system loader, and its entries looked up
// by name. The only place that knows the platform's loading calls: dlopen and dlsym
// (DynamicLibraryPosix.cpp), LoadLibraryExA and GetProcAddress (DynamicLibraryWin32.cpp).
class TDynamicLibrary {
public:
    TDynamicLibrary() = default;
    ~TDynamicLibrary();
    TDynamicLibrary(const TDynamicLibrary &) = delete;
    TDynamicLibrary &operator=(const TDynamicLibrary &) = delete;
    TDynamicLibrary(TDynamicLibrary &&other) noexcept;
    TDynamicLibrary &operator=(TDynamicLibrary &&other) noexcept;

    // Opens the library; on failure returns false and sets error. Only a bare file name is
    // accepted, and it is searched only along the loader's own path (on Windows: the
    // program's folder and the system folder), never in the working directory.
    bool Open(const std::string &fileName, std::string &error);
    // The entry's address, or nullptr when the library lacks it.
    void *Entry(const std::string &name) const;
    // The path of the file the loader actually opened (UTF-8 on Windows); empty when nothing is
    // open.
    std::string FilePath() const;
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }

private:
    void *handle_ = nullptr;
};

// Makes every later library load of the process, the system's own included, search only the
// program's folder and the system folder (SetDefaultDllDirectories on Windows; the POSIX
// loader needs nothing). Called first thing in main.
void RestrictLibrarySearchToSafePlaces();
