#pragma once

// Runs a program to its end with its output discarded, in this process's environment; returns
// its exit status, or -1 when it could not be started.

#include <string>
#include <vector>

int RunToExit(const std::string &program, const std::vector<std::string> &arguments);
// Sets a variable of this process's environment, which the programs it starts inherit.
void SetVariable(const std::string &name, const std::string &value);
