#pragma once

// A stop request from outside asks the running command to stop at its next pass boundary: the
// handler only records which signal came, and the commands read it through
// TPanes::StopRequested. One file per platform behind this header: StopSignalPosix.cpp
// (SIGINT, SIGTERM and SIGHUP; SIGPIPE and SIGXFSZ ignored, so that a closed pipe or a
// file-size limit is an error of the write, never the end of the process mid-pass) and
// StopSignalWin32.cpp (Ctrl+C as SIGINT, Ctrl+Break as SIGBREAK, the console closing, a
// log-off or a shutdown as SIGHUP); the wait in StopSignal.cpp.

void InstallStopHandlers();
bool StopSignalled();
// The number of the first signal that asked for the stop; 0 when none came.
int StopSignalNumber();
// Sleeps for up to milliseconds; returns early (false) once a stop was signalled.
bool SleepUnlessStopped(int milliseconds);
