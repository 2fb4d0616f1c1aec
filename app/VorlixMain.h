#pragma once

// The program: binds the vendor library, runs the window on the device it finds, unbinds.
// Returns the process exit status.
int VorlixMain(int argc, char **argv);
