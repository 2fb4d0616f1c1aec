#pragma once

// The files the command line reads and checks, named in UTF-8 on Windows (through the
// wide-character API, so that any name works) and as the bytes given elsewhere: what a name
// is, whether a folder takes new files, one name for the same place, and a bounded read of a
// file that is never a FIFO or a device. FileSystemPosix.cpp and FileSystemWin32.cpp.

#include <cstddef>
#include <string>

// name inside the folder path.
std::string PathInFolder(const std::string &folder, const std::string &name);

enum class TPathKind { Missing, RegularFile, Folder, Link, Other };

// What is at path; a link is the link itself, never what it points to.
TPathKind PathKind(const std::string &path);

// Empty when a new file can be made in folder; otherwise the system's reason (no such folder,
// not a folder, no permission, a read-only file system).
std::string FolderProblem(const std::string &folder);

// Makes the folder, its last component only (a missing parent is an error): empty when made,
// otherwise the system's reason.
std::string MakeFolder(const std::string &folder);

// Removes the folder while it is empty; one that holds anything is left as it is.
void RemoveEmptyFolder(const std::string &folder);

// The folder's absolute path with links resolved (empty when it does not exist), so that two
// spellings of one place compare equal; on Windows in one letter case.
std::string CanonicalFolder(const std::string &folder);

struct TFileRead {
    bool Read = false;
    std::string Bytes;
    std::string Error; // the reason alone, without the path
};

// Reads at most limit bytes of the regular file at path (a link to one is followed). What is
// not a regular file (a folder, FIFO, device) is refused without a byte read from it and
// without waiting for a writer.
TFileRead ReadRegularFile(const std::string &path, std::size_t limit);
