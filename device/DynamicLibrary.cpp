/*
 * Ownership of a loaded library's handle: destruction closes it, and a move hands it over, leaving
 * the source with no handle.
 */
#include "device/DynamicLibrary.h"

#include <utility>

// The platform's own calls are in DynamicLibraryPosix.cpp and DynamicLibraryWin32.cpp.

TDynamicLibrary::~TDynamicLibrary() { Close(); }

TDynamicLibrary::TDynamicLibrary(TDynamicLibrary &&other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

TDynamicLibrary &TDynamicLibrary::operator=(TDynamicLibrary &&other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}
