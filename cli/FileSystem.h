#pragma once

// The files the command line reads and checks, named in UTF-8 on Windows (through the
// wide-character API, so that any name works) and as the bytes given elsewhere: what a name
// is, whether a folder takes new files, one name for the same place, and a bounded read of a
// file that is never a FIFO or a device. FileSystemPosix.cpp and FileSystemWin32.cpp.

#include <cstddef>
#include <string>

// name inside the folder path.
std::string PathInFolder(const std::string &folder, const std::string &name);

// ReadOnlyFile: a regular file with Windows' read-only attribute. Other: a device node, FIFO
// or socket; on Windows also a DOS device name (NUL, CON, AUX.bin, COM1, ...), in any folder.
enum class TPathKind { Missing, RegularFile, ReadOnlyFile, Folder, Link, Other };

// What is at path; a link is the link itself, never what it points to.
TPathKind PathKind(const std::string &path);

// Empty when a new file can be made in folder; otherwise the system's reason (no such folder,
// not a folder, no permission, a read-only file system).
std::string FolderProblem(const std::string &folder);

// Whether the two paths of files name one file. Elsewhere: the same name in the same folder,
// its path resolved. On Windows as Windows resolves names: equal full paths (trailing dots and
// spaces dropped) without regard to case as the file system compares them, or one file under
// both names (the same volume and file index), or the same name in one folder however spelt.
bool NameOneFile(const std::string &a, const std::string &b);

struct TFileRead {
    bool Read = false;
    std::string Bytes;
    std::string Error; // the reason alone, without the path
};

// Reads at most limit bytes of the regular file at path (a link to one is followed). What is
// not a regular file (a folder, FIFO, device) is refused without a byte read from it and
// without waiting for a writer.
TFileRead ReadRegularFile(const std::string &path, std::size_t limit);
