#pragma once

// SIGINT and SIGTERM ask the running command to stop at its next pass boundary: the handler
// only sets a flag, which the commands read through TPanes::StopRequested.

void InstallStopHandlers();
bool StopSignalled();
// Sleeps for up to milliseconds; returns early (false) once a stop was signalled.
bool SleepUnlessStopped(int milliseconds);
