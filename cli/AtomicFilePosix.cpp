#include "cli/AtomicFile.h"

#include "cli/PathParts.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Reason(const std::string &path, int code) { return path + ": " + std::strerror(code); }

// The folder holding the temporary file and the final name, held open so that both names
// are made in the same folder whatever happens to the path meanwhile.
class TFolder {
public:
    explicit TFolder(const std::string &path) : fd_(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~TFolder() {
        if (fd_ >= 0)
            close(fd_);
    }
    TFolder(const TFolder &) = delete;
    TFolder &operator=(const TFolder &) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

bool WriteAll(int fd, const std::string &contents) {
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t written = write(fd, contents.data() + done, contents.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Reads the synced file from the start and compares it with contents; the cached pages are
// dropped first where the file system allows, so that the bytes come from the disk.
bool ReadsBackAs(int fd, const std::string &contents, std::string &why) {
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    std::string bytes(contents.size() + 1, '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            why = std::strerror(errno);
            return false;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    if (done != contents.size() || bytes.compare(0, done, contents) != 0) {
        why = "reads back as " + std::to_string(done) + " bytes that differ from the " +
              std::to_string(contents.size()) + " written";
        return false;
    }
    return true;
}

// Gives the temporary file its final name without replacing anything there: renameat2 where
// the file system has it, else a hard link (which fails on an existing name too).
int RenameNoReplace(int folder, const std::string &from, const std::string &to) {
    if (renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    if (linkat(folder, from.c_str(), folder, to.c_str(), 0) == 0) {
        unlinkat(folder, from.c_str(), 0);
        return 0;
    }
    return errno;
}

// What is at name in folder, the link itself when it is one: 0 and no stat when nothing is.
int Lookup(int folder, const std::string &name, struct stat &status) {
    if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
        return 0;
    return errno;
}

} // namespace

TFileWrite WriteFileAtomically(const std::string &path, const std::string &contents, TReplace replace, bool readBack,
                               TAccess access) {
    TFileWrite result;
    std::string folderPath, name;
    SplitPath(path, folderPath, name);
    if (name.empty() || name == "." || name == "..") {
        result.Error = Reason(path, EISDIR);
        return result;
    }
    const TFolder folder(folderPath);
    if (folder.Fd() < 0) {
        result.Error = Reason(path, errno);
        return result;
    }

    // What is at the final name decides before anything is written.
    struct stat existing {};
    const int lookup = Lookup(folder.Fd(), name, existing);
    const bool exists = lookup == 0;
    if (lookup != 0 && lookup != ENOENT) {
        result.Error = Reason(path, lookup);
        return result;
    }
    if (exists && replace == TReplace::Never) {
        result.NameTaken = true;
        result.Error = Reason(path, EEXIST);
        return result;
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        result.Error = path + ": not a regular file (a folder, device, FIFO or link); it was left alone";
        return result;
    }

    std::random_device random;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
        temporary = ".vorlix-" + std::string(suffix) + ".tmp";
        fd = openat(folder.Fd(), temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    access == TAccess::Owner ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        result.Error = Reason(path, errno);
        return result;
    }
    const auto fail = [&](const std::string &why) {
        if (fd >= 0)
            close(fd);
        unlinkat(folder.Fd(), temporary.c_str(), 0);
        result.Error = path + ": " + why;
        return result;
    };
    // A replaced file keeps its permissions: a private dump stays private, a shared one shared.
    // A new owner-only file is set to 0600 outright, as the umask may take bits from the owner too.
    if (exists && fchmod(fd, existing.st_mode & 07777) != 0)
        return fail(std::strerror(errno));
    if (!exists && access == TAccess::Owner && fchmod(fd, S_IRUSR | S_IWUSR) != 0)
        return fail(std::strerror(errno));
    if (!WriteAll(fd, contents) || fsync(fd) != 0)
        return fail(std::strerror(errno));
    std::string why;
    if (readBack && !ReadsBackAs(fd, contents, why))
        return fail(why);
    const int closed = close(fd);
    fd = -1;
    if (closed != 0)
        return fail(std::strerror(errno));

    if (replace == TReplace::Never) {
        if (const int code = RenameNoReplace(folder.Fd(), temporary, name)) {
            result.NameTaken = code == EEXIST;
            return fail(std::strerror(code));
        }
    } else {
        // Looked at again just before the rename: something else may have been put there.
        struct stat now {};
        if (Lookup(folder.Fd(), name, now) == 0 && !S_ISREG(now.st_mode))
            return fail("not a regular file (a folder, device, FIFO or link); it was left alone");
        if (renameat(folder.Fd(), temporary.c_str(), folder.Fd(), name.c_str()) != 0)
            return fail(std::strerror(errno));
    }
    // The new name itself is on disk only once the folder is synced; some file systems cannot
    // sync a folder (EINVAL), and there the rename is as durable as it gets.
    if (fsync(folder.Fd()) != 0 && errno != EINVAL) {
        const int code = errno;
        if (replace == TReplace::Never)
            unlinkat(folder.Fd(), name.c_str(), 0);
        result.Error = Reason(path, code);
        return result;
    }
    result.Written = true;
    return result;
}
