#include "cli/CliMain.h"

// POSIX hands the arguments over as bytes: they go on as they are.
int main(int argc, char **argv) { return CliMain({argv, argv + argc}); }
