/*
 * Builds an emulated USB bus on a umockdev testbed and gives tests each device's fault switches
 * and counters. TEmulatedUsbBus owns the testbed and the device list; its constructor attaches the
 * root hub first, so devices_.front() is the hub and AddDevice hangs every later device under it.
 * Attach registers the sysfs attributes and udev properties, writes the binary descriptors,
 * creates an empty file at the device node and attaches the usbfs handler built on the device's
 * TState. The TEmulatedUsbDevice accessors take the state's mutex because the handler reads and
 * changes the same fields on umockdev's worker thread.
 */
#include "tests/usb/EmulatedDeviceState.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

// Device numbers start at 1, so the root hub gets 001 and each Attach takes the next number.
struct TEmulatedUsbBus::TTestbed {
    UMockdevTestbed *Testbed = nullptr;
    int NextDeviceNumber = 1;
};

namespace {

// Gives four lowercase hex digits, as sysfs shows idVendor and idProduct: 0xc0de gives "c0de".
std::string Hex4(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04x", value);
    return text;
}

// The bus part is fixed at 001: device number 2 gives "/dev/bus/usb/001/002".
std::string DeviceNodePath(int deviceNumber) {
    char path[32];
    std::snprintf(path, sizeof path, "/dev/bus/usb/001/%03d", deviceNumber);
    return path;
}

// add_device records the node's numbers but leaves no file at the node's path; an empty file
// there lets open() succeed, and the attached handler then answers the file's ioctls.
std::string TestbedPath(UMockdevTestbed *testbed, const std::string &path) {
    // The node paths are absolute as the process sees them, so the testbed's root is put in front;
    // the root string is freed once it has been copied.
    gchar *root = umockdev_testbed_get_root_dir(testbed);
    std::string full = std::string(root) + path;
    g_free(root);
    return full;
}

void CreateDeviceNodeFile(UMockdevTestbed *testbed, const std::string &deviceNode) {
    const std::string path = TestbedPath(testbed, deviceNode);
    // The directory is everything before the last slash, and it is created with its parents, so
    // the first device also creates the bus directory inside the root.
    const std::string directory = path.substr(0, path.rfind('/'));
    // Either a failed mkdir or a failed write throws, so Attach never goes on to attach a handler
    // to a missing node.
    if (g_mkdir_with_parents(directory.c_str(), 0755) != 0 || !g_file_set_contents(path.c_str(), "", 0, nullptr))
        throw std::runtime_error("could not create the device node " + path);
}

} // namespace

TEmulatedUsbDevice::TEmulatedUsbDevice(std::unique_ptr<TState> state) : state_(std::move(state)) {}

// The bus's destructor detaches the handler from the testbed before it destroys the devices, so
// the handler is only destroyed once it has been detached.
TEmulatedUsbDevice::~TEmulatedUsbDevice() { DestroyUsbfsHandler(*state_); }

// Identity and DeviceNode are only written in Attach, before the handler exists, so they are read
// without the lock.
const TEmulatedDeviceIdentity &TEmulatedUsbDevice::Identity() const { return state_->Identity; }
std::string TEmulatedUsbDevice::DeviceNode() const { return state_->DeviceNode; }

// Returns a copy made under the lock, so the caller's image stays fixed while the handler writes.
std::vector<uint8_t> TEmulatedUsbDevice::Eeprom() const {
    std::lock_guard<std::mutex> lock(state_->Mutex);
    return state_->Eeprom;
}

void TEmulatedUsbDevice::SetEeprom(const std::vector<uint8_t> &bytes) {
    if (bytes.size() != EepromSize)
        throw std::invalid_argument("an EEPROM image holds 8192 bytes");
    std::lock_guard<std::mutex> lock(state_->Mutex);
    state_->Eeprom = bytes;
}

// Both fields change under one lock, so the handler never sees the switch armed with the old
// count.
void TEmulatedUsbDevice::UnplugAfterEepromTransfers(uint32_t transfers) {
    std::lock_guard<std::mutex> lock(state_->Mutex);
    state_->UnplugArmed = true;
    state_->TransfersBeforeUnplug = transfers;
}

void TEmulatedUsbDevice::StallEepromRequests(bool stall) {
    std::lock_guard<std::mutex> lock(state_->Mutex);
    state_->Stall = stall;
}

void TEmulatedUsbDevice::LimitEepromReadsTo(uint32_t maxBytes) {
    std::lock_guard<std::mutex> lock(state_->Mutex);
    state_->ReadLimit = maxBytes;
}

// Only the switches are reset: TransfersBeforeUnplug, the open and ioctl counts and the transfer
// record stay as they are. Clearing Unplugged also does not restore the sysfs entry or the node
// file that Unplug removed.
void TEmulatedUsbDevice::ClearFaults() {
    std::lock_guard<std::mutex> lock(state_->Mutex);
    state_->UnplugArmed = false;
    state_->Unplugged = false;
    state_->Stall = false;
    state_->ReadLimit = std::numeric_limits<uint32_t>::max();
}

uint32_t TEmulatedUsbDevice::OpenCount() const {
    std::lock_guard<std::mutex> lock(state_->Mutex);
    return state_->Opens;
}

uint32_t TEmulatedUsbDevice::IoctlCount() const {
    std::lock_guard<std::mutex> lock(state_->Mutex);
    return state_->Ioctls;
}

std::vector<TEmulatedTransfer> TEmulatedUsbDevice::EepromTransfers() const {
    std::lock_guard<std::mutex> lock(state_->Mutex);
    return state_->EepromTransfers;
}

void TEmulatedUsbDevice::ForgetEepromTransfers() {
    std::lock_guard<std::mutex> lock(state_->Mutex);
    state_->EepromTransfers = {};
}

bool TEmulatedUsbDevice::IsUnplugged() const {
    std::lock_guard<std::mutex> lock(state_->Mutex);
    return state_->Unplugged;
}

// The aggregate fields go in this order: vendor, product id, product string, serial, manufacturer.
// The hub has no parent and has class 0x09.
TEmulatedUsbBus::TEmulatedUsbBus() : testbed_(std::make_unique<TTestbed>()) {
    if (!InMockEnvironment())
        throw std::runtime_error("the emulated USB bus needs the process to run under umockdev-wrapper");
    testbed_->Testbed = umockdev_testbed_new();
    TEmulatedDeviceIdentity rootHub{0x1d6b, 0x0002, "EHCI Host Controller", "0000:00:1d.0", "Linux"};
    Attach(rootHub, "usb1", "", 0x09);
}

// Each handler is detached before the testbed is released; the null error argument means a failed
// detach goes unreported. Clearing devices_ afterwards runs DestroyUsbfsHandler for each device.
TEmulatedUsbBus::~TEmulatedUsbBus() {
    for (const auto &device : devices_)
        umockdev_testbed_detach_ioctl(testbed_->Testbed, device->state_->DeviceNode.c_str(), nullptr);
    g_object_unref(testbed_->Testbed);
    devices_.clear();
}

// umockdev_in_mock_environment() caches its first answer, which is false before a testbed
// exists; the preload library in LD_PRELOAD is what makes the testbed work.
bool TEmulatedUsbBus::InMockEnvironment() {
    // This is a substring match, so an LD_PRELOAD list with other libraries in it still counts.
    const char *preload = std::getenv("LD_PRELOAD");
    return preload != nullptr && std::strstr(preload, "libumockdev-preload") != nullptr;
}

TEmulatedUsbDevice &TEmulatedUsbBus::AddDevice(const TEmulatedDeviceIdentity &identity) {
    // The root hub takes slot 0 of devices_, so the first added device is port "1-1" and the
    // second is "1-2".
    const std::string port = "1-" + std::to_string(devices_.size());
    return Attach(identity, port, devices_.front()->state_->SysPath, 0xFF);
}

TEmulatedUsbDevice &TEmulatedUsbBus::RootHub() { return *devices_.front(); }

TEmulatedUsbDevice &TEmulatedUsbBus::Attach(const TEmulatedDeviceIdentity &identity, const std::string &name,
                                            const std::string &parent, uint8_t deviceClass) {
    auto state = std::make_unique<TEmulatedUsbDevice::TState>();
    state->Identity = identity;
    state->DeviceClass = deviceClass;
    const int deviceNumber = testbed_->NextDeviceNumber++;
    state->DeviceNode = DeviceNodePath(deviceNumber);
    // sysfs ends each attribute with a newline; "dev" (major:minor) makes umockdev create the node.
    const std::string number = std::to_string(deviceNumber) + "\n";
    // The minor number is the device number minus one: device 2 gives "189:1\n".
    const std::string majorMinor = "189:" + std::to_string(deviceNumber - 1) + "\n";
    const std::string vendor = Hex4(identity.VendorId);
    const std::string product = Hex4(identity.ProductId);
    // For example, c0de and 0001 give "c0de/0001/100".
    const std::string productProperty = vendor + "/" + product + "/100";
    // The zero-padded last path component, for example "002".
    const std::string paddedNumber = state->DeviceNode.substr(state->DeviceNode.rfind('/') + 1);

    // add_device takes two null-terminated name/value lists, sysfs attributes first and udev
    // properties second. A null parent puts the device at the top, which only the root hub uses.
    gchar *sysPath = umockdev_testbed_add_device(
        testbed_->Testbed, "usb", name.c_str(), parent.empty() ? nullptr : parent.c_str(),
        // sysfs attributes
        "dev", majorMinor.c_str(), "busnum", "1\n", "devnum", number.c_str(), "speed", "480\n", "bConfigurationValue",
        "1\n", "idVendor", vendor.c_str(), "idProduct", product.c_str(), "manufacturer", identity.Manufacturer.c_str(),
        "product", identity.Product.c_str(), "serial", identity.SerialNumber.c_str(), nullptr,
        // udev properties
        "DEVNAME", state->DeviceNode.c_str(), "DEVTYPE", "usb_device", "BUSNUM", "001", "DEVNUM", paddedNumber.c_str(),
        "PRODUCT", productProperty.c_str(), nullptr);
    if (sysPath == nullptr)
        throw std::runtime_error("umockdev could not add the device " + name);
    state->SysPath = sysPath;
    g_free(sysPath);

    // The "descriptors" attribute holds the device descriptor followed directly by the
    // configuration descriptor.
    std::vector<uint8_t> descriptors = DeviceDescriptorBytes(identity, deviceClass);
    const std::vector<uint8_t> configuration = ConfigurationDescriptorBytes();
    descriptors.insert(descriptors.end(), configuration.begin(), configuration.end());
    umockdev_testbed_set_attribute_binary(testbed_->Testbed, state->SysPath.c_str(), "descriptors", descriptors.data(),
                                          static_cast<gint>(descriptors.size()));

    CreateDeviceNodeFile(testbed_->Testbed, state->DeviceNode);
    CreateUsbfsHandler(*state);
    GError *error = nullptr;
    if (!umockdev_testbed_attach_ioctl(testbed_->Testbed, state->DeviceNode.c_str(), state->Handler, &error)) {
        // The message is copied before g_clear_error frees the error; on this path the handler is
        // destroyed, and the state is freed when the exception unwinds.
        const std::string message = error != nullptr ? error->message : "unknown error";
        g_clear_error(&error);
        DestroyUsbfsHandler(*state);
        throw std::runtime_error("umockdev could not attach the usbfs handler: " + message);
    }
    // The constructor is private, so make_unique cannot reach it. The returned reference stays
    // valid as devices_ grows, because the vector moves only the unique_ptrs and never the
    // devices.
    devices_.push_back(std::unique_ptr<TEmulatedUsbDevice>(new TEmulatedUsbDevice(std::move(state))));
    return *devices_.back();
}

void TEmulatedUsbBus::Unplug(TEmulatedUsbDevice &device) {
    {
        // Unplugged is set under the lock before the sysfs entry goes away, so the handler already
        // answers as an unplugged device. The lock is released before the umockdev calls.
        std::lock_guard<std::mutex> lock(device.state_->Mutex);
        device.state_->Unplugged = true;
    }
    umockdev_testbed_uevent(testbed_->Testbed, device.state_->SysPath.c_str(), "remove");
    umockdev_testbed_remove_device(testbed_->Testbed, device.state_->SysPath.c_str());
    // The result of the remove is ignored; the handler stays attached to the node path.
    std::remove(TestbedPath(testbed_->Testbed, device.state_->DeviceNode).c_str());
}
