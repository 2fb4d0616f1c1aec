#include "session/DeviceIdentity.h"

#include "eeprom/EepromMap.h"
#include "text/DisplayText.h"

#include <algorithm>

namespace {
constexpr uint32_t DeviceNameCapacity = 260;
}

void RenderDeviceTexts(TDeviceData &device) {
    device.SerialText = SerialToText(device.SerialNumber);
    device.ModeText = ModeToText(device.Mode);
}

void ReadDeviceIdentity(const TVendorLibrary &library, uint32_t index, TDeviceData &device) {
    device.DeviceIndex = index;

    char name[DeviceNameCapacity] = {};
    uint32_t nameSize = DeviceNameCapacity;
    library.QueryDeviceInfo(index, &nameSize, name);
    // A size past the text, or one a failed query left at the capacity, reaches only NULs or
    // stale bytes after the first NUL.
    device.DeviceName = NameToText(name, std::min(nameSize, DeviceNameCapacity));

    device.SerialNumber = 0;
    library.GetDeviceSerialNumber(index, &device.SerialNumber);

    uint8_t mode = 0xFF;
    uint32_t size = 1;
    const uint32_t status = library.GenericVendorRead(index, EEPROMRequest, ModeByte, 0, &size, &mode);
    device.ModeReadFailed = status != 0 || size != 1;
    // A read that failed leaves the byte at FF, which the erase reads again before deciding.
    device.Mode = mode;
    RenderDeviceTexts(device);
}
