#pragma once

// The process's standard streams stay the ones it was given. A program started with one of
// them closed would otherwise have the next file it opens (a backup, a report, the simulated
// device's image inside the vendor library) take its place, and print its lines into that
// file. Each front end calls this first thing in main, before anything else is opened.
// StandardStreamsPosix.cpp: every closed descriptor of 0, 1 and 2 is opened on /dev/null for
// reading only, so that reading it gives end of file and a write fails with EBADF just as on
// the closed descriptor. StandardStreamsWin32.cpp: a missing or invalid standard handle is
// cleared, so that no handle a file gets later is taken for it (the C runtime itself marks
// such a stream as having no handle when it starts, and its writes fail).

// False when a closed descriptor could not be filled (no /dev/null); the program should then
// end at once.
bool KeepStandardStreams();
