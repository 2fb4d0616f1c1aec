#pragma once

// Files the command line leaves behind (backups, dumps, reports) appear whole or not at all:
// written to a temporary file in the same folder, flushed to disk, then renamed into place
// (AtomicFilePosix.cpp, AtomicFileWin32.cpp).

#include "FileSystem.h"

#include <string>

// With overwrite false an existing file is refused. On failure error says why and no file
// was created or changed.
bool WriteFileAtomically(const std::string &path, const std::string &contents, bool overwrite, std::string &error);
