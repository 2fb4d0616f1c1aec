/*
 * Implements TImageFile on the ImageFileSystem wrappers, which report failures as returned codes
 * rather than through errno. Open tries the existing file and hands it to Adopt, which locks it,
 * checks its size and reads it whole. A missing file goes to Create, which writes the defaults
 * into a locked temporary beside it, flushes it and moves it into place. The open descriptor keeps
 * the lock until Close. Write and Read turn a failure code back into errno, which is how
 * TEepromImage learns of it.
 */
#include "device/sim/ImageFile.h"

#include "device/sim/ImageFileSystem.h"
#include "device/ThreadLastError.h"

#include <cerrno>

namespace fs = ImageFileSystem;

namespace {

std::string Describe(const std::string &path, const char *what, int code) {
    return "VORLIX_SIM_IMAGE: " + path + ": " + what + ": " + SystemErrorText(static_cast<uint32_t>(code));
}

} // namespace

TImageFile::~TImageFile() { Close(); }

void TImageFile::Close() {
    if (FileDescriptor >= 0) {
        fs::Close(FileDescriptor);
        FileDescriptor = -1;
    }
}

// When Create finds the name taken, another program has just created the file, so the second round
// opens and adopts that file instead. Create leaves error unset in that case, which is why the
// message is set after the loop.
int TImageFile::Open(const std::string &path, const std::vector<uint8_t> &defaultBytes, std::vector<uint8_t> &bytes,
                     std::string &error) {
    Close();
    // A second round only when another program created the file between the two steps.
    for (int round = 0; round < 2; ++round) {
        int fd = -1;
        const int opened = fs::OpenExisting(path, fd);
        if (opened == 0)
            return Adopt(fd, path, defaultBytes.size(), bytes, error);
        // A missing folder is left to the creation below, which names the failure.
        if (!fs::IsMissing(opened)) {
            error = Describe(path, "cannot be opened", opened);
            return opened;
        }
        const int created = Create(path, defaultBytes, error);
        // On success Create wrote exactly these bytes, so nothing is read back; on any failure
        // bytes stays as the caller passed it.
        if (created == 0)
            bytes = defaultBytes;
        if (created != fs::NameTaken)
            return created;
    }
    error = Describe(path, "cannot be opened", fs::NameTaken);
    return fs::NameTaken;
}

int TImageFile::Create(const std::string &path, const std::vector<uint8_t> &defaultBytes, std::string &error) {
    std::string temporary;
    int fd = -1;
    int reason = fs::CreateTemporaryBeside(path, temporary, fd);
    if (reason != 0) {
        error = Describe(path, "cannot be created", reason);
        return reason;
    }
    // Locked before it has its name, so no other program can take it in between.
    reason = fs::Lock(fd);
    // WriteAll sets reason itself when it fails; Flush runs only after the whole image went out.
    if (reason == 0 && fs::WriteAll(fd, defaultBytes.data(), defaultBytes.size(), 0, reason))
        reason = fs::Flush(fd);
    if (reason != 0)
        error = Describe(path, "cannot be written", reason);
    else if ((reason = fs::MoveIntoPlace(temporary, path)) != 0 && reason != fs::NameTaken)
        error = Describe(path, "cannot be created", reason);
    // Closing drops the lock, and removing the temporary leaves the folder as it was before the
    // attempt.
    if (reason != 0) {
        fs::Close(fd);
        fs::Remove(temporary);
        return reason;
    }
    FileDescriptor = fd;
    return 0;
}

int TImageFile::Adopt(int fd, const std::string &path, std::size_t size, std::vector<uint8_t> &bytes,
                      std::string &error) {
    const int locked = fs::Lock(fd);
    if (locked != 0) {
        error = locked == ImageFileBusy ? "VORLIX_SIM_IMAGE: " + path + " is in use by another program."
                                        : Describe(path, "cannot be locked", locked);
        fs::Close(fd);
        return locked;
    }
    uint64_t fileSize = 0;
    const int sized = fs::Size(fd, fileSize);
    // A failed size query is also returned as ImageFileWrongSize.
    if (sized != 0 || fileSize != size) {
        error = "VORLIX_SIM_IMAGE: " + path + " holds " + std::to_string(fileSize) + " bytes, not " +
                std::to_string(size) + ".";
        fs::Close(fd);
        return ImageFileWrongSize;
    }
    std::vector<uint8_t> contents(size);
    int reason = 0;
    if (!fs::ReadAll(fd, contents.data(), contents.size(), 0, reason)) {
        error = Describe(path, "cannot be read", reason);
        fs::Close(fd);
        return reason;
    }
    // bytes is replaced only once the whole file was read; every earlier failure returns with it
    // unchanged.
    bytes = std::move(contents);
    FileDescriptor = fd;
    return 0;
}

bool TImageFile::Write(uint32_t address, const uint8_t *data, std::size_t size) {
    int code = 0;
    if (fs::WriteAll(FileDescriptor, data, size, address, code))
        return true;
    errno = fs::TransferErrno(code);
    return false;
}

bool TImageFile::Read(uint32_t address, uint8_t *data, std::size_t size) const {
    int code = 0;
    if (fs::ReadAll(FileDescriptor, data, size, address, code))
        return true;
    errno = fs::TransferErrno(code);
    return false;
}
