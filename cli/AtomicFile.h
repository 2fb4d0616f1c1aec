#pragma once

// Files the command line leaves behind (backups, dumps, reports) appear whole or not at all:
// written to a temporary file in the same folder, every write checked, flushed and synced to
// disk, then renamed into place; a failure anywhere removes the temporary file and leaves the
// final name as it was. One file per platform behind this header: AtomicFilePosix.cpp (write,
// fsync, renameat2 without replacing), AtomicFileWin32.cpp (WriteFile, FlushFileBuffers,
// MoveFileExW). Paths are UTF-8 on Windows, bytes as given elsewhere.

#include <string>

enum class TReplace {
    Never,       // an existing name, of whatever kind, is left alone and the write fails
    RegularFile, // an existing regular file is replaced; a folder, device node, FIFO or link is left alone
};

// Who may read a new file. A replaced file keeps the mode it had, whatever is asked here.
enum class TAccess {
    Default, // as the process's umask (POSIX) or the folder's inherited ACL (Windows) gives it
    // Read and written by its owner only, as a file that holds a unit's data must be: 0600 on
    // POSIX whatever the umask. On Windows a file made in a user's folder on NTFS inherits an
    // ACL that gives only that user, the administrators and SYSTEM access, so nothing is added.
    Owner,
};

struct TFileWrite {
    bool Written = false;
    bool NameTaken = false; // TReplace::Never and the name exists
    std::string Error;      // "PATH: the system's reason" when not Written
};

// With readBack the file is read back from disk after the sync and compared with contents
// before it gets its final name.
TFileWrite WriteFileAtomically(const std::string &path, const std::string &contents, TReplace replace,
                               bool readBack = false, TAccess access = TAccess::Default);
