/*
 * The vendor USB library's C interface. The program binds these entries by name at run time
 * from libdavlux.so (Linux) or DAVLUX.dll (Windows); the simulated device (device/sim) and
 * the libusb implementation (device/usb) both provide them.
 *
 * Every entry but ResolveDeviceIndex and GetDevices returns a status: 0 for success,
 * anything else an error code (DAVLUX_STATUS_* below lists the codes our implementations use).
 */
#ifndef DAVLUX_H
#define DAVLUX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* On Windows a .def file names the exports; elsewhere they are the only visible symbols. */
#if defined(_WIN32)
#define DAVLUX_EXPORT
#elif defined(__GNUC__)
#define DAVLUX_EXPORT __attribute__((visibility("default")))
#else
#define DAVLUX_EXPORT
#endif

/* The entries' calling convention. 64-bit Windows and Linux have one each, so it is empty
 * there; a 32-bit Windows build takes __stdcall unless DAVLUX_CALL is defined beforehand. */
#ifndef DAVLUX_CALL
#if defined(_WIN32) && !defined(_WIN64)
#define DAVLUX_CALL __stdcall
#else
#define DAVLUX_CALL
#endif
#endif

/* ResolveDeviceIndex arguments and result. */
#define DAVLUX_ONLY_DEVICE 0xFFFFFFFDu /* -3: the only device attached */
#define DAVLUX_NO_DEVICE                                                                                               \
    0xFFFFFFFFu /* -1: none could be chosen; the reason is in the thread's                                             \
                   last-error code (errno; GetLastError on Windows) */

/* The last-error code after DAVLUX_NO_DEVICE (on Windows the system's ERROR_FILE_NOT_FOUND
 * and ERROR_DUP_NAME). Any other value is another failure (permission, busy...). */
#define DAVLUX_ERRNO_NO_DEVICE 2 /* no device attached */
#define DAVLUX_ERRNO_TOO_MANY 52 /* more than one device attached */

/* Device indices run from 0 to DAVLUX_DEVICE_SLOTS - 1. */
#define DAVLUX_DEVICE_SLOTS 32u

/* Status codes. */
#define DAVLUX_STATUS_OK 0u
#define DAVLUX_STATUS_INVALID_HANDLE 6u     /* the index names no open device */
#define DAVLUX_STATUS_WRITE_FAULT 29u       /* the device took fewer bytes than sent */
#define DAVLUX_STATUS_READ_FAULT 30u        /* the device returned fewer bytes than asked */
#define DAVLUX_STATUS_GEN_FAILURE 31u       /* the device refused the request (stall) */
#define DAVLUX_STATUS_INVALID_PARAMETER 87u /* null pointer, bad size or address range */
#define DAVLUX_STATUS_TIMEOUT 121u          /* the device did not answer in time */
#define DAVLUX_STATUS_NOT_CONNECTED 1167u   /* the device is gone */

DAVLUX_EXPORT uint32_t DAVLUX_CALL ResolveDeviceIndex(uint32_t index);
DAVLUX_EXPORT uint32_t DAVLUX_CALL QueryDeviceInfo(uint32_t index, void *reserved1, uint32_t *nameSize, char *name,
                                                   void *reserved2, void *reserved3);
DAVLUX_EXPORT uint32_t DAVLUX_CALL GetDeviceSerialNumber(uint32_t index, uint64_t *serial);
DAVLUX_EXPORT uint32_t DAVLUX_CALL GenericVendorRead(uint32_t index, uint8_t request, uint16_t value,
                                                     uint16_t indexField, uint32_t *size, uint8_t *buffer);
DAVLUX_EXPORT uint32_t DAVLUX_CALL GenericVendorWrite(uint32_t index, uint8_t request, uint16_t value,
                                                      uint16_t indexField, uint32_t size, const uint8_t *data);
DAVLUX_EXPORT uint32_t DAVLUX_CALL GetDevices(void);
/* Optional: a library may lack this entry. */
DAVLUX_EXPORT uint32_t DAVLUX_CALL DAVLUX_CloseDevice(uint32_t index);

/* Entry types, for binding the library by name. */
typedef uint32_t(DAVLUX_CALL *ResolveDeviceIndexFn)(uint32_t);
typedef uint32_t(DAVLUX_CALL *QueryDeviceInfoFn)(uint32_t, void *, uint32_t *, char *, void *, void *);
typedef uint32_t(DAVLUX_CALL *GetDeviceSerialNumberFn)(uint32_t, uint64_t *);
typedef uint32_t(DAVLUX_CALL *GenericVendorReadFn)(uint32_t, uint8_t, uint16_t, uint16_t, uint32_t *, uint8_t *);
typedef uint32_t(DAVLUX_CALL *GenericVendorWriteFn)(uint32_t, uint8_t, uint16_t, uint16_t, uint32_t, const uint8_t *);
typedef uint32_t(DAVLUX_CALL *GetDevicesFn)(void);
typedef uint32_t(DAVLUX_CALL *CloseDeviceFn)(uint32_t);

#ifdef __cplusplus
}
#endif

#endif
