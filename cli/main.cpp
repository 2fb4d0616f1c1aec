/*
 * Program entry: the arguments go unchanged to CliMain, whose status is returned.
 */
#include "CliMain.h"

int main(int argc, char **argv) { return CliMain(argc, argv); }
