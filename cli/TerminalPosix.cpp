#include "Terminal.h"

#include <unistd.h>

bool ErrorOutputIsTerminal() { return isatty(STDERR_FILENO) == 1; }
