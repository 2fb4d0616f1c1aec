#pragma once

#include <string>
#include <vector>

// The program's arguments in UTF-8, its name first. POSIX gives them as bytes, passed on as
// they are; Windows re-reads them from the wide command line, so that names outside the ANSI
// code page come through.
std::vector<std::string> ProgramArguments(int argc, char **argv);
