#pragma once

// A stop request asks the running command to stop at its next pass boundary: SIGINT and
// SIGTERM (StopSignalPosix.cpp); Ctrl+C, Ctrl+Break and the console being closed
// (StopSignalWin32.cpp). The handler only sets a flag, which the commands read through
// TPanes::StopRequested.

void InstallStopHandlers();
bool StopSignalled();
// Sleeps for up to milliseconds; returns early (false) once a stop was signalled.
bool SleepUnlessStopped(int milliseconds);
