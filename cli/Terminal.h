#pragma once

// Whether stderr is a terminal (a console on Windows): the progress bar is drawn only there.
// On Windows the console is also set to take the bar's escape sequences.
bool ErrorOutputIsTerminal();
// Whether stdout is a terminal (a console on Windows): raw bytes are not written there.
bool OutputIsTerminal();
