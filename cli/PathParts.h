#pragma once

// A file's path split where the system splits it: the folder part ("." for a bare name, the
// last separator kept, "/" alone for the root) and the last component. On Windows '\\', '/'
// and a drive's ':' separate; elsewhere '/' alone.

#include <string>

void SplitPath(const std::string &path, std::string &folder, std::string &name);
