// The notification's types are declared for Windows 8 and later; the entry itself is looked up
// when the batch starts, so the program still runs on the older systems it is built for.
#undef WINVER
#define WINVER 0x0602
#include "cli/DeviceChange.h"

#include "cli/StopSignal.h"
#include "device/SystemLibraryEntry.h"

#include <windows.h>

#include <cfgmgr32.h>

#include <algorithm>
#include <chrono>

namespace {

// Each wait is cut into slices of at most a poll interval, so that a stop (which sets a flag
// and wakes nothing) ends it promptly.
constexpr DWORD SliceMs = 50;

// GUID_DEVINTERFACE_USB_DEVICE: the interface every USB device has.
constexpr GUID UsbDeviceInterface = {0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

using TRegister = CONFIGRET(WINAPI *)(PCM_NOTIFY_FILTER, PVOID, PCM_NOTIFY_CALLBACK, PHCMNOTIFICATION);
using TUnregister = CONFIGRET(WINAPI *)(HCMNOTIFICATION);

// On the system's thread pool: wakes the wait.
DWORD CALLBACK OnDeviceChange(HCMNOTIFICATION, PVOID context, CM_NOTIFY_ACTION action, PCM_NOTIFY_EVENT_DATA, DWORD) {
    if (action == CM_NOTIFY_ACTION_DEVICEINTERFACEARRIVAL || action == CM_NOTIFY_ACTION_DEVICEINTERFACEREMOVAL)
        SetEvent(static_cast<HANDLE>(context));
    return ERROR_SUCCESS;
}

} // namespace

struct TDeviceChangeWatch::TState {
    HANDLE Changed = nullptr;
    HCMNOTIFICATION Notification = nullptr;
    TUnregister Unregister = nullptr;
};

TDeviceChangeWatch::TDeviceChangeWatch() : state_(std::make_unique<TState>()) {
    state_->Changed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // cfgmgr32 is loaded only by a batch; a system without the entry (before Windows 8) polls.
    const auto registerNotification = SystemLibraryEntry<TRegister>(L"cfgmgr32.dll", "CM_Register_Notification");
    state_->Unregister = SystemLibraryEntry<TUnregister>(L"cfgmgr32.dll", "CM_Unregister_Notification");
    if (state_->Changed == nullptr || registerNotification == nullptr || state_->Unregister == nullptr)
        return;
    CM_NOTIFY_FILTER filter{};
    filter.cbSize = sizeof filter;
    filter.FilterType = CM_NOTIFY_FILTER_TYPE_DEVICEINTERFACE;
    filter.u.DeviceInterface.ClassGuid = UsbDeviceInterface;
    HCMNOTIFICATION notification = nullptr;
    if (registerNotification(&filter, state_->Changed, OnDeviceChange, &notification) == CR_SUCCESS)
        state_->Notification = notification;
}

TDeviceChangeWatch::~TDeviceChangeWatch() {
    // Unregistering waits for a callback under way, so the event outlives every use of it.
    if (state_->Notification != nullptr)
        state_->Unregister(state_->Notification);
    if (state_->Changed != nullptr)
        CloseHandle(state_->Changed);
}

bool TDeviceChangeWatch::Notifies() const { return state_->Notification != nullptr; }

bool TDeviceChangeWatch::Wait(int milliseconds) {
    using TClock = std::chrono::steady_clock;
    const auto deadline = TClock::now() + std::chrono::milliseconds(milliseconds);
    while (!StopSignalled()) {
        // Rounded up: the wait must not end before its deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now()).count();
        if (left <= 0)
            return true;
        const DWORD slice = static_cast<DWORD>(std::min<long long>(left, SliceMs));
        if (state_->Changed == nullptr) {
            Sleep(slice);
            continue;
        }
        if (WaitForSingleObject(state_->Changed, slice) == WAIT_OBJECT_0)
            break;
    }
    return !StopSignalled();
}
