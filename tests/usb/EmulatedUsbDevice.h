#pragma once

// USB devices emulated with umockdev for the tests: a fake sysfs and /dev/bus/usb holding a
// root hub and the devices added, and a usbfs handler per device that answers libusb's
// ioctls. Each added device has string descriptors (manufacturer, product, serial) and an
// 8192-byte EEPROM reached by vendor request 0xA2 (IN reads, OUT writes, the address in the
// value field); any other request stalls.
//
// The process must run under umockdev-wrapper, and the bus must be built (devices added)
// before libusb first enumerates them (the library enumerates afresh on each rescan).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TEmulatedDeviceIdentity {
    uint16_t VendorId = 0;
    uint16_t ProductId = 0;
    std::string Product;
    std::string SerialNumber;
    std::string Manufacturer = "TARQO";
};

// One control transfer the device answered or refused.
struct TEmulatedTransfer {
    uint8_t RequestType = 0;
    uint8_t Request = 0;
    uint16_t Value = 0;
    uint16_t Index = 0;
    uint16_t Length = 0;
};

class TEmulatedUsbDevice {
public:
    static constexpr uint32_t EepromSize = 8192;
    static constexpr uint8_t EepromRequest = 0xA2;

    ~TEmulatedUsbDevice();
    TEmulatedUsbDevice(const TEmulatedUsbDevice &) = delete;
    TEmulatedUsbDevice &operator=(const TEmulatedUsbDevice &) = delete;

    const TEmulatedDeviceIdentity &Identity() const;
    std::string DeviceNode() const;

    std::vector<uint8_t> Eeprom() const;
    void SetEeprom(const std::vector<uint8_t> &bytes);

    // Fault switches. After `transfers` more EEPROM transfers the device is gone: every
    // later request fails as an unplugged device does.
    void UnplugAfterEepromTransfers(uint32_t transfers);
    // Every EEPROM request stalls.
    void StallEepromRequests(bool stall);
    // An EEPROM read returns at most maxBytes of data (a short read).
    void LimitEepromReadsTo(uint32_t maxBytes);
    // Clears all faults; the device is attached again.
    void ClearFaults();

    // What the library did to the device.
    uint32_t OpenCount() const;
    uint32_t IoctlCount() const;
    std::vector<TEmulatedTransfer> EepromTransfers() const;
    // Starts the record of EEPROM transfers afresh, so that a long run keeps no growing record.
    void ForgetEepromTransfers();
    bool IsUnplugged() const;

    struct TState;

private:
    friend class TEmulatedUsbBus;
    explicit TEmulatedUsbDevice(std::unique_ptr<TState> state);
    std::unique_ptr<TState> state_;
};

class TEmulatedUsbBus {
public:
    // Builds the testbed with bus 1 and its root hub (1d6b:0002), which the library must
    // never open either.
    TEmulatedUsbBus();
    ~TEmulatedUsbBus();
    TEmulatedUsbBus(const TEmulatedUsbBus &) = delete;
    TEmulatedUsbBus &operator=(const TEmulatedUsbBus &) = delete;

    // Adds a device on the next port of the root hub. The reference lives as long as the bus.
    TEmulatedUsbDevice &AddDevice(const TEmulatedDeviceIdentity &identity);
    TEmulatedUsbDevice &RootHub();
    // Removes the device from sysfs and /dev, as pulling the plug does.
    void Unplug(TEmulatedUsbDevice &device);

    // True when the process runs under umockdev-wrapper.
    static bool InMockEnvironment();

    struct TTestbed;

private:
    TEmulatedUsbDevice &Attach(const TEmulatedDeviceIdentity &identity, const std::string &name,
                               const std::string &parent, uint8_t deviceClass);

    std::unique_ptr<TTestbed> testbed_;
    std::vector<std::unique_ptr<TEmulatedUsbDevice>> devices_;
};
