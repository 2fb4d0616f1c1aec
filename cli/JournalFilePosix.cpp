/*
 * Implements the journal file on a POSIX descriptor: Open makes or opens the file without
 * following a link, checks that it is a regular file and waits on an fcntl lock over the whole
 * file. Size, ReadAt and Append then work on that one descriptor, which the destructor closes.
 * Each failing step leaves its reason in error_, and missing_ is set only from the errno that fail
 * receives.
 */
#include "cli/JournalFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

// The folder's entry of a new file is on disk only once the folder is synced; some file
// systems cannot sync a folder (EINVAL), and there the entry is as durable as it gets.
bool SyncFolderOf(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    // For "a/b" the folder is "a", for "/b" it is "/", and for a bare "b" it is the current
    // folder.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // errno is read here, before close can change it.
    const bool synced = fsync(fd) == 0 || errno == EINVAL;
    close(fd);
    return synced;
}

} // namespace

TJournalFile::~TJournalFile() {
    // Closing the file releases the lock.
    if (handle_ >= 0)
        close(Fd(handle_));
}

bool TJournalFile::Open(const std::string &path, bool append) {
    path_ = path;
    const auto fail = [&](int code) {
        error_ = path + ": " + std::strerror(code);
        missing_ = code == ENOENT;
        return false;
    };
    // O_NOFOLLOW makes open fail with ELOOP on a link, which is handled below; O_APPEND puts every
    // write at the end as the file is at that moment.
    const int flags = (append ? O_RDWR | O_APPEND : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW;
    int fd = open(path.c_str(), flags);
    bool made = false;
    // O_CREAT | O_EXCL is tried only after a plain open found nothing, so made is true only when
    // this call created the file, and only then is the folder synced.
    if (fd < 0 && errno == ENOENT && append) {
        fd = open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
        made = fd >= 0;
        // Made by another program meanwhile: that one is the journal.
        if (fd < 0 && errno == EEXIST)
            fd = open(path.c_str(), flags);
    }
    if (fd < 0 && errno == ELOOP) {
        error_ = path + ": is a link; a journal is never written through a link";
        return false;
    }
    if (fd < 0)
        return fail(errno);
    // Stored before the checks, so that the destructor closes the descriptor on every later
    // failure.
    handle_ = fd;
    struct stat status {};
    if (fstat(fd, &status) != 0)
        return fail(errno);
    if (!S_ISREG(status.st_mode)) {
        error_ = path + ": not a regular file";
        return false;
    }
    struct flock lock {};
    lock.l_type = append ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0; // the whole file, however long it grows
    // F_SETLKW blocks until the lock is granted; a signal interrupts it with EINTR, and the wait
    // starts again.
    while (fcntl(fd, F_SETLKW, &lock) != 0) {
        if (errno != EINTR)
            return fail(errno);
    }
    // The new file's folder entry is synced before Open returns, so before anything is appended to
    // it.
    if (made && !SyncFolderOf(path))
        return fail(errno);
    return true;
}

bool TJournalFile::Size(uint64_t &size) {
    struct stat status {};
    if (fstat(Fd(handle_), &status) != 0) {
        error_ = path_ + ": " + std::strerror(errno);
        return false;
    }
    size = static_cast<uint64_t>(status.st_size);
    return true;
}

bool TJournalFile::ReadAt(uint64_t offset, std::size_t length, std::string &bytes) {
    bytes.assign(length, '\0');
    std::size_t done = 0;
    while (done < length) {
        // pread reads at an absolute offset without moving the file position.
        const ssize_t got = pread(Fd(handle_), bytes.data() + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        // A read of zero bytes means the file ended before length bytes were read.
        if (got <= 0) {
            error_ = path_ + ": " + (got == 0 ? std::string("shorter than it was a moment ago") : std::strerror(errno));
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

bool TJournalFile::Append(const std::string &text) {
    // The end before the write is where a short write is cut back to; the exclusive lock that
    // OpenToAppend takes keeps it the end until the write.
    uint64_t before = 0;
    if (!Size(before))
        return false;
    ssize_t written = -1;
    do
        written = write(Fd(handle_), text.data(), text.size());
    while (written < 0 && errno == EINTR);
    if (written != static_cast<ssize_t>(text.size())) {
        // A short write that set no errno is reported as a full disk.
        const int code = written < 0 ? errno : ENOSPC;
        // The file is cut back only when some bytes went out; the sync after the cut is best
        // effort, since the write's failure is what is reported.
        if (written > 0 && ftruncate(Fd(handle_), static_cast<off_t>(before)) == 0)
            fsync(Fd(handle_));
        error_ = path_ + ": " + std::strerror(code);
        return false;
    }
    if (fsync(Fd(handle_)) != 0) {
        error_ = path_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
