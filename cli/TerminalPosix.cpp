/*
 * isatty returns 1 only for a terminal; anything else gives false.
 */
#include "cli/Terminal.h"

#include <unistd.h>

bool ErrorOutputIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool OutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }
