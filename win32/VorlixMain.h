#pragma once

// The Windows program: binds DAVLUX.dll from the program's folder or the system folder, runs the
// window on the device it finds, unbinds. Returns the process exit status.
int VorlixMain(int argc);
