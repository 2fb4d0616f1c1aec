#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::string Reason(const std::string &path) { return path + ": " + std::strerror(errno); }

std::string FolderOf(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int file, const std::string &contents) {
    std::size_t written = 0;
    while (written < contents.size()) {
        const ssize_t wrote = ::write(file, contents.data() + written, contents.size() - written);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            if (wrote == 0)
                errno = ENOSPC;
            return false;
        }
        written += static_cast<std::size_t>(wrote);
    }
    return true;
}

// The mode a file created by open(2) would get: 0666 less the umask.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool WriteFileAtomically(const std::string &path, const std::string &contents, bool overwrite, std::string &error) {
    if (!overwrite && FileExists(path)) {
        error = path + " exists already (--overwrite replaces it)";
        return false;
    }
    std::string pattern = path + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int file = ::mkstemp(name.data());
    if (file < 0) {
        error = Reason(path);
        return false;
    }
    const std::string temporary(name.data());
    const auto fail = [&](const std::string &reason) {
        error = reason;
        ::close(file);
        ::unlink(temporary.c_str());
        return false;
    };
    if (::fchmod(file, NewFileMode()) != 0 || !WriteAll(file, contents) || ::fsync(file) != 0)
        return fail(Reason(path));
    if (::close(file) != 0) {
        error = Reason(path);
        ::unlink(temporary.c_str());
        return false;
    }
    if (overwrite) {
        if (::rename(temporary.c_str(), path.c_str()) != 0) {
            error = Reason(path);
            ::unlink(temporary.c_str());
            return false;
        }
    } else {
        // A link fails where a name exists, so a file another program made meanwhile stays.
        if (::link(temporary.c_str(), path.c_str()) != 0) {
            error = errno == EEXIST ? path + " exists already (--overwrite replaces it)" : Reason(path);
            ::unlink(temporary.c_str());
            return false;
        }
        ::unlink(temporary.c_str());
    }
    // The rename itself reaches the disk with its folder.
    const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}
