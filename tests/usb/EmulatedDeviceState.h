#pragma once

// The state behind one emulated device, shared by its public face (EmulatedUsbDevice.cpp)
// and the usbfs handler that runs on umockdev's worker thread (UsbfsHandler.cpp).

#include "tests/usb/EmulatedUsbDevice.h"

#include <deque>
#include <limits>
#include <map>
#include <mutex>

#include <umockdev.h>

struct TEmulatedUsbDevice::TState {
    TEmulatedDeviceIdentity Identity;
    uint8_t DeviceClass = 0xFF;
    std::string SysPath;
    std::string DeviceNode;

    mutable std::mutex Mutex;
    std::vector<uint8_t> Eeprom = std::vector<uint8_t>(EepromSize, 0xFF);
    bool UnplugArmed = false;
    uint32_t TransfersBeforeUnplug = 0;
    bool Unplugged = false;
    bool Stall = false;
    uint32_t ReadLimit = std::numeric_limits<uint32_t>::max();
    uint32_t Opens = 0;
    uint32_t Ioctls = 0;
    std::vector<TEmulatedTransfer> EepromTransfers;
    // Submitted URBs, already answered, waiting to be reaped by the file that sent them.
    std::map<UMockdevIoctlClient *, std::deque<UMockdevIoctlData *>> Reapable;

    UMockdevIoctlBase *Handler = nullptr;
};

// Creates the state's usbfs handler (state.Handler), ready to attach to the testbed.
void CreateUsbfsHandler(TEmulatedUsbDevice::TState &state);
void DestroyUsbfsHandler(TEmulatedUsbDevice::TState &state);

// The descriptors the device reports, in bus byte order.
std::vector<uint8_t> DeviceDescriptorBytes(const TEmulatedDeviceIdentity &identity, uint8_t deviceClass);
std::vector<uint8_t> ConfigurationDescriptorBytes();
// String descriptor index (0: the language list; 1 manufacturer, 2 product, 3 serial).
std::vector<uint8_t> StringDescriptorBytes(const TEmulatedDeviceIdentity &identity, uint8_t index);
