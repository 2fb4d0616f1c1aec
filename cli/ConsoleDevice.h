#pragma once

// The start of every command that talks to the device: bind the vendor library as the window
// does, find the one device, read its identity.

#include "cli/ConsoleDetection.h"
#include "device/VendorLibrary.h"
#include "session/HeldDevice.h"

// Binds libdavlux.so by its bare name; a failure goes to stderr. Returns 0 or ExitBinding.
int BindVendorLibrary(TVendorLibrary &library);

// Finds the device (waiting as asked) and reads its identity. Returns 0, ExitDetection, or
// the signal's status when a signal ended the wait.
int OpenDevice(THeldDevice &device, TWaitTime wait);

// Both: binds the library, then finds the device. Returns 0 or the exit status of the failure.
int BindAndOpenDevice(TVendorLibrary &library, THeldDevice &device, TWaitTime wait);

// "Found ...", "SN: ...", "EEPROM Mode: ..." on stdout, as the window's first three lines.
void PrintIdentityLines(const THeldDevice &device);
