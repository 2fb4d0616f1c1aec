// The least a program can do for "vorlix-cli info": bind the vendor library, resolve the one
// device, ask its name, serial number and mode byte, and print three lines. The yardstick of
// vorlix-cli's start-up.

#include "device/VendorLibrary.h"

#include <cstdint>
#include <cstdio>

int main() {
    TVendorLibrary library;
    std::string error;
    if (!library.Bind(TVendorLibrary::FileName, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 4;
    }
    const uint32_t index = library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE);
    if (index == DAVLUX_NO_DEVICE)
        return 3;
    char name[260] = {};
    uint32_t nameSize = sizeof name;
    library.QueryDeviceInfo(index, &nameSize, name);
    uint64_t serial = 0;
    library.GetDeviceSerialNumber(index, &serial);
    uint8_t mode = 0xFF;
    uint32_t size = 1;
    library.GenericVendorRead(index, 0xA2, 0, 0, &size, &mode);
    std::printf("Found %s\nSN: %016llX\nEEPROM Mode: %02X\n", name, static_cast<unsigned long long>(serial), mode);
    return 0;
}
