/*
 * The simulated device library's one entry beyond the vendor interface.
 */
#ifndef VORLIX_SIM_H
#define VORLIX_SIM_H

#include "device/davlux.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Reads the VORLIX_SIM_* settings again and starts over: devices attached as configured, none
 * open, write count zero, EEPROM images reloaded (from the image file where one is set). */
DAVLUX_EXPORT void VorlixSim_Reload(void);

typedef void (*VorlixSimReloadFn)(void);

#ifdef __cplusplus
}
#endif

#endif
