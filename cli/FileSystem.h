#pragma once

// The files the command line reads and checks, named in UTF-8 (on Windows through the
// wide-character API, so that any name works). FileSystemPosix.cpp and FileSystemWin32.cpp.

#include <string>

bool FileExists(const std::string &path);
bool IsFolder(const std::string &path);
// The whole file into contents; false with the system's reason in error.
bool ReadWholeFile(const std::string &path, std::string &contents, std::string &error);
// name inside the folder path.
std::string PathInFolder(const std::string &folder, const std::string &name);
