#pragma once

#include <string>
#include <vector>

// vorlix-cli: reads the command line, runs the command, returns the process exit status.
// arguments are the program's arguments in UTF-8, the program's name first. Parsing touches
// nothing of the process but stdout and stderr, so it can be called again and again (as a fuzzer
// does); a command that runs binds the library and handles the stop signals.
int RunCli(const std::vector<std::string> &arguments);

// The program's entry: arguments as RunCli takes them. It first keeps every library the process
// loads out of the working directory, then runs RunCli.
int CliMain(const std::vector<std::string> &arguments);
