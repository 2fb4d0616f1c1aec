#pragma once

// The program: binds the vendor library, runs the window on the device it finds, unbinds.
// Returns the process exit status: 0, 1 when the library cannot be bound, or
// SignalExitStatusBase + the signal's number after SIGINT, SIGTERM or SIGHUP closed it.
int VorlixMain(int argc, char **argv);

// As a shell reports a process ended by a signal: 130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP.
constexpr int SignalExitStatusBase = 128;
