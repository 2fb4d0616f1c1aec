#include "cli/SystemLog.h"

#include "cli/VorlixMessages.h"
#include "cli/WideText.h"
#include "device/SystemLibraryEntry.h"
#include "device/ThreadLastError.h"

#include <windows.h>

#include <array>

namespace {

// The event source the installer registers, with vorlix-cli.exe's message table as its
// EventMessageFile.
constexpr const wchar_t *EventSource = L"Vorlix";

// advapi32 is loaded only when an entry is made: the program imports no more than it needs at
// every start.
template <typename TFunction> TFunction EventLogEntry(const char *name) {
    return SystemLibraryEntry<TFunction>(L"advapi32.dll", name);
}

// A failure is an error, a stop a warning, a finished erasure or restore information: the
// three types the source is registered with.
WORD EventType(const std::string &result) {
    if (result == "failed")
        return EVENTLOG_ERROR_TYPE;
    if (result == "stopped")
        return EVENTLOG_WARNING_TYPE;
    return EVENTLOG_INFORMATION_TYPE;
}

std::wstring FieldText(const std::string &text) { return WideText(text.empty() ? std::string("-") : text); }

} // namespace

std::string WriteSystemLogEntry(const TSystemLogEntry &entry) {
    const auto registerSource = EventLogEntry<decltype(&RegisterEventSourceW)>("RegisterEventSourceW");
    const auto reportEvent = EventLogEntry<decltype(&ReportEventW)>("ReportEventW");
    const auto deregisterSource = EventLogEntry<decltype(&DeregisterEventSource)>("DeregisterEventSource");
    if (registerSource == nullptr || reportEvent == nullptr || deregisterSource == nullptr)
        return "advapi32.dll has no event log";
    const HANDLE source = registerSource(nullptr, EventSource);
    if (source == nullptr)
        return "the event source Vorlix: " + SystemErrorText(GetLastError());
    // The message VORLIX_RECORD_FINISHED of the table in VorlixMessages.mc names its inserts
    // in this order.
    const std::array<std::wstring, 6> fields{FieldText(entry.Command),    FieldText(entry.Result),
                                             FieldText(entry.RecordId),   FieldText(entry.SerialText),
                                             FieldText(entry.ReportPath), FieldText(entry.ReportSha256)};
    std::array<LPCWSTR, fields.size()> strings{};
    for (std::size_t i = 0; i < fields.size(); ++i)
        strings[i] = fields[i].c_str();
    const BOOL reported = reportEvent(source, EventType(entry.Result), 0, VORLIX_RECORD_FINISHED, nullptr,
                                      static_cast<WORD>(strings.size()), 0, strings.data(), nullptr);
    const DWORD error = reported ? ERROR_SUCCESS : GetLastError();
    deregisterSource(source);
    if (!reported)
        return "the Application event log: " + SystemErrorText(error);
    return {};
}
