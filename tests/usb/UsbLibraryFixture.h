#pragma once

// A bus of emulated devices and libdavlux.so from device/usb bound as the program binds it.
// Devices are added in the test before the first library call, which starts libusb.

#include "device/usb/DeviceIdList.h"
#include "device/VendorLibrary.h"
#include "tests/usb/EmulatedUsbDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// The id list the tests put in DAVLUX_DEVICE_IDS: one exact id and one vendor with any product.
constexpr const char *TestDeviceIds = "c0de:0001, c0df:*";

inline TEmulatedDeviceIdentity ListedDevice(std::string serial = "0123456789ABCDEF") {
    return {0xc0de, 0x0001, "TARQO EEPROM Programmer", std::move(serial)};
}

inline TEmulatedDeviceIdentity OtherDevice() { return {0x046d, 0xc52b, "USB Receiver", "4711"}; }

class TUsbLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("DAVLUX_DEVICE_IDS", TestDeviceIds, 1); }

    void BindLibrary() {
        std::string error;
        ASSERT_TRUE(Library.Bind(TVendorLibrary::FileName, error)) << error;
        ASSERT_TRUE(Library.HasCloseDevice());
    }

    // Binds the library and opens the only listed device; the test fails if that fails.
    uint32_t OpenOnlyDevice() {
        BindLibrary();
        const uint32_t index = Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE);
        EXPECT_LT(index, DAVLUX_DEVICE_SLOTS) << "errno " << ThreadLastErrorCode();
        return index;
    }

    TEmulatedUsbBus Bus;
    // Declared after the bus, so the library lets go of its devices before they vanish.
    TVendorLibrary Library;
};
