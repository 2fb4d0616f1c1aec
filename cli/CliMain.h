#pragma once

// vorlix-cli: reads the command line, runs the command, returns the process exit status.
int CliMain(int argc, char **argv);
