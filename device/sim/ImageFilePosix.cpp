/*
 * Implements TImageFile directly on POSIX and Linux calls, returning errno values as codes. Open
 * tries open() on the existing file and passes it to Adopt, which runs flock, fstat and a full
 * pread. On ENOENT it calls Create, which makes a temporary with mkostemp, locks and fills it,
 * fsyncs it and renames it into place without replacing. A lost race shows up as EEXIST and gets
 * one retry. A held lock is reported as EBUSY and a wrong size as EINVAL.
 */
#include "ImageFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Repeats pread or pwrite until all size bytes are moved; false with errno set otherwise.
template <typename TByte, typename TTransfer>
bool MoveAll(TTransfer transfer, int fd, TByte *data, std::size_t size, off_t offset) {
    // A short transfer continues from where it stopped: of 7 bytes, a first call moving 4 leaves 3
    // to go at offset + 4. EINTR is retried. A transfer of 0 would make no progress, so it ends
    // the loop with EIO.
    while (size > 0) {
        const ssize_t moved = transfer(fd, data, size, offset);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0) {
            if (moved == 0)
                errno = EIO;
            return false;
        }
        data += moved;
        size -= static_cast<std::size_t>(moved);
        offset += moved;
    }
    return true;
}

bool WriteAll(int fd, const uint8_t *data, std::size_t size, off_t offset) {
    return MoveAll(pwrite, fd, data, size, offset);
}

bool ReadAll(int fd, uint8_t *data, std::size_t size, off_t offset) {
    return MoveAll(pread, fd, data, size, offset);
}

// umask can only be read by setting it, so it is set to 0 and put back at once. With a mask of
// 022, 0644 & ~022 stays 0644; with 077 it becomes 0600.
mode_t CurrentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

std::string Describe(const std::string &path, const char *what, int error) {
    return "VORLIX_SIM_IMAGE: " + path + ": " + what + ": " + std::strerror(error);
}

// Moves from into place at to unless to exists (then EEXIST). A file system that cannot
// refuse to replace gets a plain rename.
int RenameIntoPlace(const std::string &from, const std::string &to) {
    // RENAME_NOREPLACE makes the check for an existing name and the move one step, so EEXIST
    // reaches Open's retry. EINVAL or ENOSYS mean the file system or kernel cannot do that, and
    // the fallback rename replaces any file already there.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

} // namespace

TImageFile::~TImageFile() { Close(); }

void TImageFile::Close() {
    if (FileDescriptor >= 0) {
        close(FileDescriptor);
        FileDescriptor = -1;
    }
}

int TImageFile::Open(const std::string &path, const std::vector<uint8_t> &defaultBytes, std::vector<uint8_t> &bytes,
                     std::string &error) {
    Close();
    // A second round only when another program created the file between the two steps.
    for (int round = 0; round < 2; ++round) {
        const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0)
            return Adopt(fd, path, defaultBytes.size(), bytes, error);
        // A missing folder also gives ENOENT; mkostemp then fails on it, and Create reports that
        // failure.
        if (errno != ENOENT) {
            const int reason = errno;
            error = Describe(path, "cannot be opened", reason);
            return reason;
        }
        const int created = Create(path, defaultBytes, error);
        if (created == 0)
            bytes = defaultBytes;
        if (created != EEXIST)
            return created;
    }
    error = Describe(path, "cannot be opened", EEXIST);
    return EEXIST;
}

int TImageFile::Create(const std::string &path, const std::vector<uint8_t> &defaultBytes, std::string &error) {
    std::string temporary = path + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        const int reason = errno;
        error = Describe(path, "cannot be created", reason);
        return reason;
    }
    // Locked before it has its name, so no other program can take it in between; made
    // readable as a file opened with mode 0644 would be.
    int reason = flock(fd, LOCK_EX | LOCK_NB) == 0 && fchmod(fd, 0644 & ~CurrentUmask()) == 0 ? 0 : errno;
    // fsync runs before the rename, so the file gets its name only after its bytes were flushed.
    if (reason == 0 && (!WriteAll(fd, defaultBytes.data(), defaultBytes.size(), 0) || fsync(fd) != 0))
        reason = errno;
    if (reason != 0) {
        error = Describe(path, "cannot be written", reason);
    } else if ((reason = RenameIntoPlace(temporary, path)) != 0 && reason != EEXIST) {
        error = Describe(path, "cannot be created", reason);
    }
    if (reason != 0) {
        close(fd);
        unlink(temporary.c_str());
        return reason;
    }
    FileDescriptor = fd;
    return 0;
}

int TImageFile::Adopt(int fd, const std::string &path, std::size_t size, std::vector<uint8_t> &bytes,
                      std::string &error) {
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // EWOULDBLOCK means another descriptor holds the lock; it becomes EBUSY to match the
        // in-use message.
        const int reason = errno == EWOULDBLOCK ? EBUSY : errno;
        error = reason == EBUSY ? "VORLIX_SIM_IMAGE: " + path + " is in use by another program."
                                : Describe(path, "cannot be locked", reason);
        close(fd);
        return reason;
    }
    struct stat status {};
    // A failed fstat is reported as a wrong size too and returns EINVAL.
    if (fstat(fd, &status) != 0 || status.st_size != static_cast<off_t>(size)) {
        error = "VORLIX_SIM_IMAGE: " + path + " holds " + std::to_string(status.st_size) + " bytes, not " +
                std::to_string(size) + ".";
        close(fd);
        return EINVAL;
    }
    std::vector<uint8_t> contents(size);
    if (!ReadAll(fd, contents.data(), contents.size(), 0)) {
        const int reason = errno;
        error = Describe(path, "cannot be read", reason);
        close(fd);
        return reason;
    }
    bytes = std::move(contents);
    FileDescriptor = fd;
    return 0;
}

bool TImageFile::Write(uint32_t address, const uint8_t *data, std::size_t size) {
    return WriteAll(FileDescriptor, data, size, address);
}

bool TImageFile::Read(uint32_t address, uint8_t *data, std::size_t size) const {
    return ReadAll(FileDescriptor, data, size, address);
}
