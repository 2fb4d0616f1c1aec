/*
 * Sets up TOtherProgram by copying the simulator library into its own temporary folder under an
 * "-other" name. It then loads the copy by path and looks up five entries. Any failure ends the
 * setup, leaving a message in error_. Unload lets the copy go, and the destructor also removes the
 * folder.
 */
#include "tests/support/OtherProgram.h"

#include "tests/support/TestPlatform.h"

#include <filesystem>

namespace {

template <typename TEntry> void Look(void *handle, const char *name, TEntry &entry, std::string &error) {
    entry = reinterpret_cast<TEntry>(LibraryFileEntry(handle, name));
    // Only the first missing entry is recorded; later lookups still run but keep that message.
    if (entry == nullptr && error.empty())
        error = std::string("the copy lacks ") + name;
}

} // namespace

TOtherProgram::TOtherProgram() {
    folder_ = MakeTemporaryFolder();
    const std::filesystem::path library(VORLIX_SIM_LIBRARY_FILE);
    // For a file named libdavlux.so the copy is libdavlux-other.so.
    const std::filesystem::path copy =
        std::filesystem::path(folder_) / (library.stem().string() + "-other" + library.extension().string());
    std::error_code failure;
    if (!std::filesystem::copy_file(VORLIX_SIM_LIBRARY_FILE, copy, failure)) {
        error_ = "cannot copy " + std::string(VORLIX_SIM_LIBRARY_FILE) + ": " + failure.message();
        return;
    }
    // Opened by path: the loader takes this file as a library of its own, not the one loaded.
    handle_ = LoadLibraryFile(copy.string(), error_);
    if (handle_ == nullptr)
        return;
    Look(handle_, "ResolveDeviceIndex", ResolveDeviceIndex, error_);
    Look(handle_, "GetDevices", GetDevices, error_);
    Look(handle_, "DAVLUX_CloseDevice", CloseDevice, error_);
    Look(handle_, "GenericVendorRead", GenericVendorRead, error_);
    Look(handle_, "GenericVendorWrite", GenericVendorWrite, error_);
}

void TOtherProgram::Unload() {
    if (handle_ != nullptr)
        UnloadLibraryFile(handle_);
    // Cleared so that the destructor after an explicit Unload does not unload a second time.
    handle_ = nullptr;
}

TOtherProgram::~TOtherProgram() {
    Unload();
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}
