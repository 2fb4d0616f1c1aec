#pragma once

// The window's two commands on the held device, taking from the device record what they need
// and keeping its texts up to date, so that every front end runs them alike.

#include "DeviceData.h"
#include "EraseCommand.h"
#include "Panes.h"
#include "VendorLibrary.h"

// "Erase Checked Regions" on the device the record holds.
TEraseOutcome EraseHeldDevice(TPanes &panes, const TVendorLibrary &library, TDeviceData &device);
// "Display contents of EEPROM" on the device the record holds.
void DumpHeldDevice(TPanes &panes, const TVendorLibrary &library, const TDeviceData &device);
