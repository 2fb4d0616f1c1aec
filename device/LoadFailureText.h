#pragma once

#include "device/PeMachine.h"

#include <string>

// What the binding's box says when Windows cannot load DAVLUX.dll: the part after "could not be
// loaded: ".

// The loader found fileName at path, built for library's architecture, while this program is
// built for program's: which build of Vorlix takes that library, and its zip.
std::string ArchitectureMismatchText(const std::string &fileName, const std::string &path, TPeMachine library,
                                     TPeMachine program, const std::string &version);

// Where the program looks for fileName: the sentence that follows every other load failure.
std::string SearchedFoldersText(const std::string &fileName, const std::string &programFolder,
                                const std::string &systemFolder);
