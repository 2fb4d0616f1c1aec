// The batch's device notification on Linux: a USB device's uevent wakes TDeviceChangeWatch's
// wait at once. umockdev stands in for the kernel and udev: its testbed sends the uevent of a
// device pulled out to every uevent socket of the process.

#include "cli/DeviceChange.h"
#include "tests/usb/EmulatedUsbDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(UsbDeviceChange, AUnitPulledOutWakesTheWaitAtOnce) {
    ASSERT_TRUE(TEmulatedUsbBus::InMockEnvironment());
    TEmulatedUsbBus bus;
    TEmulatedUsbDevice &device = bus.AddDevice({0xc0de, 0x0001, "TARQO EEPROM Programmer", "0123456789ABCDEF"});
    TDeviceChangeWatch watch;
    ASSERT_TRUE(watch.Notifies());

    // Without a change the wait lasts its time.
    const auto quiet = std::chrono::steady_clock::now();
    EXPECT_TRUE(watch.Wait(200));
    EXPECT_GE(std::chrono::steady_clock::now() - quiet, std::chrono::milliseconds(200));

    // The unit goes 100 ms into a wait of a minute: the wait ends long before the minute.
    std::thread unplug([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        bus.Unplug(device);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(watch.Wait(60000));
    const auto waited = std::chrono::steady_clock::now() - start;
    unplug.join();
    EXPECT_LT(waited, std::chrono::seconds(30));
}

} // namespace
