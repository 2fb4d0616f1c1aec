// Answers the usbfs ioctls libusb sends to an emulated device. A control URB is answered at
// once on submission (its buffer: the 8 setup bytes, then the data stage) and queued for
// reaping; the submitting file then finds it with REAPURBNDELAY.

#include "tests/usb/EmulatedDeviceState.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/ioctl.h>
#include <linux/usbdevice_fs.h>

namespace {

using TState = TEmulatedUsbDevice::TState;

// The eight setup bytes that open a control URB's buffer; the three 16-bit fields are
// little-endian on the wire.
struct TSetup {
    uint8_t RequestType;
    uint8_t Request;
    uint16_t Value;
    uint16_t Index;
    uint16_t Length;
};

// Builds each 16-bit field low byte first: bytes 6 and 7 of 0x00 0x10 give Length 0x1000 = 4096.
// The caller must supply at least 8 bytes, which SubmitUrb checks before calling.
TSetup ReadSetup(const uint8_t *bytes) {
    return {bytes[0], bytes[1], static_cast<uint16_t>(bytes[2] | (bytes[3] << 8)),
            static_cast<uint16_t>(bytes[4] | (bytes[5] << 8)), static_cast<uint16_t>(bytes[6] | (bytes[7] << 8))};
}

constexpr uint8_t DirectionIn = 0x80;
// Request types are compared as whole bytes, so only requests aimed at the device itself match, in
// the direction each name gives.
constexpr uint8_t VendorToDevice = 0x40;
constexpr uint8_t VendorFromDevice = 0xC0;
constexpr uint8_t StandardFromDevice = 0x80;
constexpr uint8_t GetDescriptor = 6;

// Copies a descriptor into an IN data stage; returns the bytes sent.
int SendDescriptor(const std::vector<uint8_t> &descriptor, const TSetup &setup, uint8_t *data) {
    // Clamped to wLength, so a host asking for 8 bytes of an 18-byte descriptor gets 8, while a
    // longer wLength gets the whole descriptor.
    const std::size_t length = std::min<std::size_t>(descriptor.size(), setup.Length);
    std::memcpy(data, descriptor.data(), length);
    return static_cast<int>(length);
}

// The device's answer to one control transfer: 0 and the data bytes carried in actual,
// or a negative URB status (-EPIPE: stall).
int AnswerControl(TState &state, const TSetup &setup, uint8_t *data, int &actual) {
    // Reset first so every stall path reports zero bytes carried.
    actual = 0;
    if (setup.RequestType == StandardFromDevice && setup.Request == GetDescriptor) {
        // wValue carries the descriptor type in its high byte and the index in its low byte:
        // 0x0302 asks for string descriptor 2.
        const auto type = static_cast<uint8_t>(setup.Value >> 8);
        const auto index = static_cast<uint8_t>(setup.Value & 0xFF);
        std::vector<uint8_t> descriptor;
        if (type == 1)
            descriptor = DeviceDescriptorBytes(state.Identity, state.DeviceClass);
        else if (type == 2)
            descriptor = ConfigurationDescriptorBytes();
        else if (type == 3)
            descriptor = StringDescriptorBytes(state.Identity, index);
        // An unknown type leaves the vector empty, and so can a builder with nothing for the
        // index; both stall like a device lacking that descriptor.
        if (descriptor.empty())
            return -EPIPE;
        actual = SendDescriptor(descriptor, setup, data);
        return 0;
    }
    // Apart from GET_DESCRIPTOR, only the EEPROM vendor request is served, in either direction;
    // any other request stalls.
    const bool eepromRead = setup.RequestType == VendorFromDevice && setup.Request == TEmulatedUsbDevice::EepromRequest;
    const bool eepromWrite = setup.RequestType == VendorToDevice && setup.Request == TEmulatedUsbDevice::EepromRequest;
    if (!eepromRead && !eepromWrite)
        return -EPIPE;
    // Logged before the stall and range checks, so refused transfers appear in the log too.
    state.EepromTransfers.push_back({setup.RequestType, setup.Request, setup.Value, setup.Index, setup.Length});
    // Widened to 32 bits so the sum cannot wrap: Value 0xFFF0 plus Length 0x20 gives 0x10010, not
    // 0x0010. A range ending exactly at EepromSize passes.
    if (state.Stall || uint32_t{setup.Value} + setup.Length > TEmulatedUsbDevice::EepromSize)
        return -EPIPE;
    if (eepromWrite) {
        // data points just past the setup bytes; SubmitUrb has already checked that Length fits in
        // the buffer.
        std::memcpy(state.Eeprom.data() + setup.Value, data, setup.Length);
        actual = setup.Length;
    } else {
        // ReadLimit can make a read come back shorter than wLength; actual then tells the caller
        // how much arrived.
        const uint32_t length = std::min<uint32_t>(setup.Length, state.ReadLimit);
        std::memcpy(data, state.Eeprom.data() + setup.Value, length);
        actual = static_cast<int>(length);
    }
    return 0;
}

// Counts an EEPROM transfer against an armed unplug; true once the device is gone.
bool GoneBeforeTransfer(TState &state, const TSetup &setup) {
    // Once unplugged, every later URB fails, whatever its request.
    if (state.Unplugged)
        return true;
    // Only EEPROM requests count down; descriptor reads pass while an unplug is armed.
    if (setup.Request != TEmulatedUsbDevice::EepromRequest || !state.UnplugArmed)
        return false;
    // With TransfersBeforeUnplug 1, the first EEPROM request passes and drops the count to 0, and
    // the second one unplugs the device and is refused.
    if (state.TransfersBeforeUnplug == 0) {
        state.Unplugged = true;
        return true;
    }
    --state.TransfersBeforeUnplug;
    return false;
}

// The ioctl argument is the caller's pointer; Resolve fetches what it points at (owned).
UMockdevIoctlData *Resolve(UMockdevIoctlData *pointer, gsize offset, gsize length) {
    // The error detail is dropped; callers turn a null result into EFAULT or EINVAL.
    GError *error = nullptr;
    UMockdevIoctlData *data = umockdev_ioctl_data_resolve(pointer, offset, length, &error);
    if (data == nullptr)
        g_clear_error(&error);
    return data;
}

// Answers a control URB inside the submit ioctl itself and queues it for the same client to reap.
void SubmitUrb(TState &state, UMockdevIoctlClient *client, UMockdevIoctlData *arg) {
    // The struct must be resolved first; only then can its buffer pointer be followed into the
    // caller's memory.
    UMockdevIoctlData *urbData = Resolve(arg, 0, sizeof(usbdevfs_urb));
    if (urbData == nullptr) {
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    auto *urb = reinterpret_cast<usbdevfs_urb *>(urbData->data);
    UMockdevIoctlData *buffer = nullptr;
    // Only control URBs with room for the 8 setup bytes are served; every other URB leaves buffer
    // null and gets EINVAL.
    if (urb->type == USBDEVFS_URB_TYPE_CONTROL && urb->buffer_length >= 8)
        buffer = Resolve(urbData, offsetof(usbdevfs_urb, buffer), static_cast<gsize>(urb->buffer_length));
    if (buffer == nullptr) {
        g_object_unref(urbData);
        umockdev_ioctl_client_complete(client, -1, EINVAL);
        return;
    }
    const TSetup setup = ReadSetup(buffer->data);
    // GoneBeforeTransfer runs first and counts the URB even if the length check then refuses it.
    // The subtraction cannot underflow, since buffer_length is at least 8: a 72-byte buffer with
    // Length 100 is refused.
    if (GoneBeforeTransfer(state, setup) || setup.Length > urb->buffer_length - 8) {
        // ENODEV when this or an earlier URB unplugged the device; otherwise the length check
        // failed.
        const int error = state.Unplugged ? ENODEV : EINVAL;
        g_object_unref(buffer);
        g_object_unref(urbData);
        umockdev_ioctl_client_complete(client, -1, error);
        return;
    }
    int actual = 0;
    // A stall goes into urb->status, not the ioctl result: the submit still succeeds, and the
    // caller sees -EPIPE only when it reaps.
    urb->status = AnswerControl(state, setup, buffer->data + 8, actual);
    urb->actual_length = actual;
    // The answered URB waits for the reap that hands it back; the queue owns urbData.
    state.Reapable[client].push_back(urbData);
    umockdev_ioctl_client_complete(client, 0, 0);
    // Only the buffer reference is released here; the urbData reference now belongs to the queue.
    g_object_unref(buffer);
}

void ReapUrb(TState &state, UMockdevIoctlClient *client, UMockdevIoctlData *arg) {
    // operator[] creates an empty queue for a client that has not submitted yet.
    auto &queue = state.Reapable[client];
    if (queue.empty()) {
        // REAPURB and REAPURBNDELAY both take this path, so an empty queue never blocks: ENODEV
        // after unplug, EAGAIN otherwise.
        umockdev_ioctl_client_complete(client, -1, state.Unplugged ? ENODEV : EAGAIN);
        return;
    }
    // The argument points at a pointer-sized slot, which receives the caller's address of the
    // reaped URB.
    UMockdevIoctlData *slot = Resolve(arg, 0, sizeof(void *));
    if (slot == nullptr) {
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    UMockdevIoctlData *urb = queue.front();
    queue.pop_front();
    // Hands back the caller's own URB pointer, whose status and actual_length were written at
    // submit.
    umockdev_ioctl_data_set_ptr(slot, 0, urb);
    umockdev_ioctl_client_complete(client, 0, 0);
    // Drops the reference the queue held since submit.
    g_object_unref(urb);
    g_object_unref(slot);
}

void ReportCapabilities(UMockdevIoctlClient *client, UMockdevIoctlData *arg) {
    UMockdevIoctlData *capabilitiesData = Resolve(arg, 0, sizeof(uint32_t));
    if (capabilitiesData == nullptr) {
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    const uint32_t capabilities = USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_BULK_CONTINUATION |
                                  USBDEVFS_CAP_NO_PACKET_SIZE_LIM | USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
    std::memcpy(capabilitiesData->data, &capabilities, sizeof capabilities);
    umockdev_ioctl_client_complete(client, 0, 0);
    g_object_unref(capabilitiesData);
}

gboolean HandleIoctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer userData) {
    auto &state = *static_cast<TState *>(userData);
    // Every callback takes state.Mutex, so the counters, queues and EEPROM change under one lock.
    std::lock_guard<std::mutex> lock(state.Mutex);
    // Counted before dispatch, so unknown requests count too.
    ++state.Ioctls;
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
    switch (request) {
    case USBDEVFS_GET_CAPABILITIES:
        ReportCapabilities(client, arg);
        return TRUE;
    case USBDEVFS_SUBMITURB:
        SubmitUrb(state, client, arg);
        return TRUE;
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY:
        ReapUrb(state, client, arg);
        return TRUE;
    case USBDEVFS_DISCARDURB: // every URB is answered at once, so none is left to discard
        umockdev_ioctl_client_complete(client, -1, EINVAL);
        return TRUE;
    case USBDEVFS_CLAIMINTERFACE:
    case USBDEVFS_RELEASEINTERFACE:
        // Claim and release succeed without checking the interface number until the device is
        // unplugged; then they fail with ENODEV.
        umockdev_ioctl_client_complete(client, state.Unplugged ? -1 : 0, state.Unplugged ? ENODEV : 0);
        return TRUE;
    default:
        // ENOTTY is the usual errno for an ioctl the device does not handle.
        umockdev_ioctl_client_complete(client, -1, ENOTTY);
        return TRUE;
    }
}

void ClientConnected(UMockdevIoctlBase *, UMockdevIoctlClient *, gpointer userData) {
    auto &state = *static_cast<TState *>(userData);
    std::lock_guard<std::mutex> lock(state.Mutex);
    ++state.Opens;
}

// Releases the URBs that a closed file never reaped.
void ClientVanished(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer userData) {
    auto &state = *static_cast<TState *>(userData);
    std::lock_guard<std::mutex> lock(state.Mutex);
    const auto found = state.Reapable.find(client);
    if (found == state.Reapable.end())
        return;
    for (UMockdevIoctlData *urb : found->second)
        g_object_unref(urb);
    state.Reapable.erase(found);
}

} // namespace

// Each callback receives &state, so state must outlive the handler until DestroyUsbfsHandler.
void CreateUsbfsHandler(TState &state) {
    state.Handler = umockdev_ioctl_base_new();
    g_signal_connect(state.Handler, "handle-ioctl", G_CALLBACK(HandleIoctl), &state);
    g_signal_connect(state.Handler, "client-connected", G_CALLBACK(ClientConnected), &state);
    g_signal_connect(state.Handler, "client-vanished", G_CALLBACK(ClientVanished), &state);
}

void DestroyUsbfsHandler(TState &state) {
    // A second call finds Handler null and returns here.
    if (state.Handler == nullptr)
        return;
    // Disconnected before the unref, so no callback can run on state while it is being torn down.
    g_signal_handlers_disconnect_by_data(state.Handler, &state);
    g_object_unref(state.Handler);
    state.Handler = nullptr;
    // URBs still waiting for a reap are released once the handler is gone.
    for (auto &entry : state.Reapable)
        for (UMockdevIoctlData *urb : entry.second)
            g_object_unref(urb);
    state.Reapable.clear();
}
