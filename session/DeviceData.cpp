/*
 * Defines the shared device record, starting at index 0 with Mode FF.
 */
#include "DeviceData.h"

TDeviceData DeviceData;
