/* A vendor library that lacks the required entry GetDevices. */
#include "device/davlux.h"

/* Hands back the index it was given, so every index resolves to itself. */
uint32_t DAVLUX_CALL ResolveDeviceIndex(uint32_t index) { return index; }
/* Each remaining entry ignores its arguments and returns 0, leaving any size or buffer the caller
   passed exactly as it was. */
uint32_t DAVLUX_CALL QueryDeviceInfo(uint32_t index, void *r1, uint32_t *nameSize, char *name, void *r2, void *r3) {
    (void)index, (void)r1, (void)nameSize, (void)name, (void)r2, (void)r3;
    return 0;
}
uint32_t DAVLUX_CALL GetDeviceSerialNumber(uint32_t index, uint64_t *serial) {
    (void)index, (void)serial;
    return 0;
}
uint32_t DAVLUX_CALL GenericVendorRead(uint32_t index, uint8_t request, uint16_t value, uint16_t indexField,
                                       uint32_t *size, uint8_t *buffer) {
    (void)index, (void)request, (void)value, (void)indexField, (void)size, (void)buffer;
    return 0;
}
uint32_t DAVLUX_CALL GenericVendorWrite(uint32_t index, uint8_t request, uint16_t value, uint16_t indexField,
                                        uint32_t size, const uint8_t *data) {
    (void)index, (void)request, (void)value, (void)indexField, (void)size, (void)data;
    return 0;
}
