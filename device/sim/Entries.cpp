// The exported vendor entries: thin C wrappers over the simulator.
#include "device/davlux.h"
#include "device/sim/Simulator.h"
#include "device/sim/VorlixSim.h"
#include "device/ThreadLastError.h"

extern "C" {

uint32_t DAVLUX_CALL ResolveDeviceIndex(uint32_t index) {
    int error = 0;
    const uint32_t result = Simulator().ResolveDeviceIndex(index, error);
    // Set last, after everything that might itself change the thread's last-error code.
    if (result == DAVLUX_NO_DEVICE)
        SetThreadLastErrorCode(static_cast<uint32_t>(error));
    return result;
}

uint32_t DAVLUX_CALL QueryDeviceInfo(uint32_t index, void *, uint32_t *nameSize, char *name, void *, void *) {
    return Simulator().QueryDeviceInfo(index, nameSize, name);
}

uint32_t DAVLUX_CALL GetDeviceSerialNumber(uint32_t index, uint64_t *serial) {
    return Simulator().GetDeviceSerialNumber(index, serial);
}

uint32_t DAVLUX_CALL GenericVendorRead(uint32_t index, uint8_t request, uint16_t value, uint16_t indexField,
                                       uint32_t *size, uint8_t *buffer) {
    return Simulator().GenericVendorRead(index, request, value, indexField, size, buffer);
}

uint32_t DAVLUX_CALL GenericVendorWrite(uint32_t index, uint8_t request, uint16_t value, uint16_t indexField,
                                        uint32_t size, const uint8_t *data) {
    return Simulator().GenericVendorWrite(index, request, value, indexField, size, data);
}

uint32_t DAVLUX_CALL GetDevices(void) { return Simulator().GetDevices(); }

// Left out of the variant that stands for a library without the optional close entry.
#ifndef VORLIX_SIM_WITHOUT_CLOSE
uint32_t DAVLUX_CALL DAVLUX_CloseDevice(uint32_t index) { return Simulator().CloseDevice(index); }
#endif

void VorlixSim_Reload(void) { Simulator().Reload(); }

} // extern "C"
