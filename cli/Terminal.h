#pragma once

// Whether stderr is a terminal (a console on Windows): the progress bar is drawn only there.
// On Windows the console is also set to take the bar's escape sequences.
bool ErrorOutputIsTerminal();
