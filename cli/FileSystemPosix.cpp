#include "cli/FileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <libgen.h>
#include <sys/stat.h>
#include <unistd.h>

std::string PathInFolder(const std::string &folder, const std::string &name) {
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

TPathKind PathKind(const std::string &path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        return TPathKind::Missing;
    if (S_ISLNK(status.st_mode))
        return TPathKind::Link;
    if (S_ISDIR(status.st_mode))
        return TPathKind::Folder;
    return S_ISREG(status.st_mode) ? TPathKind::RegularFile : TPathKind::Other;
}

std::string FolderProblem(const std::string &folder) {
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0)
        return std::strerror(errno);
    if (!S_ISDIR(status.st_mode))
        return std::strerror(ENOTDIR);
    // The effective ids decide, as they will when the file is made; a read-only file system
    // answers EROFS here too.
    if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return std::strerror(errno);
    return {};
}

std::string MakeFolder(const std::string &folder) {
    if (mkdir(folder.c_str(), 0777) != 0)
        return std::strerror(errno);
    return {};
}

void RemoveEmptyFolder(const std::string &folder) { rmdir(folder.c_str()); }

namespace {

// The folder's absolute path with links resolved; empty when it does not exist.
std::string CanonicalFolder(const std::string &folder) {
    char resolved[PATH_MAX];
    if (realpath(folder.c_str(), resolved) == nullptr)
        return {};
    return resolved;
}

} // namespace

bool NameOneFile(const std::string &a, const std::string &b) {
    // dirname and basename may change what they are given.
    std::string folderA = a, nameA = a, folderB = b, nameB = b;
    return std::strcmp(basename(nameA.data()), basename(nameB.data())) == 0 &&
           CanonicalFolder(dirname(folderA.data())) == CanonicalFolder(dirname(folderB.data()));
}

TFileRead ReadRegularFile(const std::string &path, std::size_t limit) {
    TFileRead result;
    // Non-blocking, so that opening a FIFO does not wait for a writer; no controlling terminal
    // is taken from a terminal device.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        result.Error = std::strerror(errno);
        return result;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        result.Error = S_ISDIR(status.st_mode) ? "is a folder, not a file" : "not a regular file";
        close(fd);
        return result;
    }
    result.Bytes.resize(limit);
    std::size_t done = 0;
    while (done < limit) {
        const ssize_t got = read(fd, result.Bytes.data() + done, limit - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            result.Error = std::strerror(errno);
            close(fd);
            return result;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    close(fd);
    result.Bytes.resize(done);
    result.Read = true;
    return result;
}
