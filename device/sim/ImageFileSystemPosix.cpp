/*
 * POSIX side of the image file's operations, where each call returns 0 or an errno value and every
 * descriptor is opened with close-on-exec. Reads and writes share one retry loop over pread and
 * pwrite at explicit offsets, so the descriptor's file position is never used. A new image is
 * written into a mkostemp file in the image's own folder and then moved to its name by a rename
 * that refuses to replace an existing file, or by a plain rename where the file system cannot
 * refuse.
 */
#include "device/sim/ImageFile.h"
#include "device/sim/ImageFileSystem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

const int ImageFileBusy = EBUSY;
const int ImageFileWrongSize = EINVAL;
const int ImageFileIoError = EIO;

namespace {

// Repeats pread or pwrite until all size bytes are moved; false with code set otherwise.
template <typename TByte, typename TTransfer>
bool MoveAll(TTransfer transfer, int fd, TByte *data, std::size_t size, uint64_t offset, int &code) {
    while (size > 0) {
        const ssize_t moved = transfer(fd, data, size, static_cast<off_t>(offset));
        // An interrupted call moved nothing, so it is simply repeated with the same arguments.
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0) {
            // A zero count, such as a read at end of file, would otherwise loop forever; it is
            // reported as EIO.
            code = moved == 0 ? EIO : errno;
            return false;
        }
        data += moved;
        size -= static_cast<std::size_t>(moved);
        offset += static_cast<uint64_t>(moved);
    }
    return true;
}

mode_t CurrentUmask() {
    // umask can only be read by setting it, so the old mask is put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

} // namespace

namespace ImageFileSystem {

const int NameTaken = EEXIST;

bool IsMissing(int code) { return code == ENOENT; }

int OpenExisting(const std::string &path, int &fd) {
    fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    return fd >= 0 ? 0 : errno;
}

int CreateTemporaryBeside(const std::string &path, std::string &temporary, int &fd) {
    temporary = path + ".XXXXXX";
    fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    // mkostemp creates the file with mode 0600; widening it to 0644 less the umask matches what
    // open with 0644 would give, e.g. umask 022 gives 0644 and umask 077 gives 0600.
    if (fchmod(fd, 0644 & ~CurrentUmask()) != 0) {
        const int reason = errno;
        close(fd);
        unlink(temporary.c_str());
        fd = -1;
        return reason;
    }
    return 0;
}

int Lock(int fd) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        return 0;
    // EWOULDBLOCK means another open file description holds the lock, which callers see as
    // ImageFileBusy.
    return errno == EWOULDBLOCK ? ImageFileBusy : errno;
}

int Size(int fd, uint64_t &size) {
    struct stat status {};
    if (fstat(fd, &status) != 0)
        return errno;
    size = static_cast<uint64_t>(status.st_size);
    return 0;
}

bool WriteAll(int fd, const uint8_t *data, std::size_t size, uint64_t offset, int &code) {
    return MoveAll(pwrite, fd, data, size, offset, code);
}

bool ReadAll(int fd, uint8_t *data, std::size_t size, uint64_t offset, int &code) {
    return MoveAll(pread, fd, data, size, offset, code);
}

int Flush(int fd) { return fsync(fd) == 0 ? 0 : errno; }

// A file system that cannot refuse to replace gets a plain rename.
int MoveIntoPlace(const std::string &from, const std::string &to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL or ENOSYS means the flag or the call itself is unsupported; any other failure, EEXIST
    // included, is returned as it is.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void Close(int fd) { close(fd); }

void Remove(const std::string &path) { unlink(path.c_str()); }

// On POSIX the platform code already is an errno value.
int TransferErrno(int code) { return code; }

} // namespace ImageFileSystem
