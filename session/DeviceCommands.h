#pragma once

// The window's start-up and its two commands on the held device, taking from the device record
// what they need and keeping its texts up to date, so that every window runs them alike.

#include "DeviceData.h"
#include "DeviceDetection.h"
#include "EraseCommand.h"
#include "Panes.h"
#include "VendorLibrary.h"

// Finds the one device (askRetry answers each failed detection), fills the record with its
// identity and puts the identity lines above the caution text; in debug mode memoDebug is shown
// too. False when askRetry gave up: the window is then never shown.
bool OpenHeldDevice(TPanes &panes, const TVendorLibrary &library, TDeviceData &device,
                    const TRetryQuestion &askRetry, bool debugMode);
// "Erase Checked Regions" on the device the record holds.
TEraseOutcome EraseHeldDevice(TPanes &panes, const TVendorLibrary &library, TDeviceData &device);
// "Display contents of EEPROM" on the device the record holds.
void DumpHeldDevice(TPanes &panes, const TVendorLibrary &library, const TDeviceData &device);
