#pragma once

// A journal file held open under a lock of the whole file, so that several programs (on one
// station or sharing a folder) append to it one at a time, each reading the last line that is
// really the last, and a reader never sees half a line: fcntl's write and read locks on POSIX
// (JournalFilePosix.cpp), LockFileEx's exclusive and shared locks on Windows
// (JournalFileWin32.cpp). The lock is released when the object goes. Paths are UTF-8 on
// Windows, bytes as given elsewhere.

#include <cstddef>
#include <cstdint>
#include <string>

class TJournalFile {
public:
    TJournalFile() = default;
    ~TJournalFile();
    TJournalFile(const TJournalFile &) = delete;
    TJournalFile &operator=(const TJournalFile &) = delete;

    // Opens path for reading and appending (made when missing; a new file's name is synced
    // into its folder) and waits for the exclusive lock. False with Error().
    bool OpenToAppend(const std::string &path) { return Open(path, true); }
    // Opens path for reading only (a journal on a read-only copy can be checked too) and waits
    // for a shared lock, which no appending program holds at the same time. False with
    // Error(); then Missing() tells whether the file was simply not there.
    bool OpenToRead(const std::string &path) { return Open(path, false); }
    bool Missing() const { return missing_; }
    bool Size(uint64_t &size);
    // Exactly length bytes from offset, or false.
    bool ReadAt(uint64_t offset, std::size_t length, std::string &bytes);
    // One write of the whole of text at the end of the file, then synced to disk. A write that
    // is short (a full disk) is cut off again, so that no torn line is left behind.
    bool Append(const std::string &text);
    // "PATH: the system's reason".
    const std::string &Error() const { return error_; }

private:
    bool Open(const std::string &path, bool append);

    std::intptr_t handle_ = -1;
    std::string path_;
    std::string error_;
    bool missing_ = false;
};
