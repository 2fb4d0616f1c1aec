/*
 * Loads the vendor USB library and calls its entries. Bind opens the file and looks up six
 * required entries and one optional close entry by name; if any required entry is missing, it
 * unbinds everything. Every call goes through Call. On 32-bit x86, Call passes the arguments as
 * stack words through the helper that serves either convention and records the first convention a
 * call shows. Elsewhere, Call uses the typed pointer.
 */
#include "device/VendorLibrary.h"

#include <type_traits>

namespace {

#ifdef VORLIX_ENTRY_CALL_ANY_CONVENTION
// Decorated names are tried only where the any-convention call exists, on 32-bit x86.
constexpr bool DecoratedNames = true;
#else
constexpr bool DecoratedNames = false;
#endif

// The bytes each entry's arguments take on a 32-bit x86 stack, as its decorated name says.
constexpr uint32_t ResolveDeviceIndexBytes = 4;
// Six arguments of one 4-byte word each, as Call passes them: 6 × 4 = 24. GenericVendorRead and
// GenericVendorWrite have the same count.
constexpr uint32_t QueryDeviceInfoBytes = 24;
constexpr uint32_t GetDeviceSerialNumberBytes = 8;
constexpr uint32_t GenericVendorReadBytes = 24;
constexpr uint32_t GenericVendorWriteBytes = 24;
constexpr uint32_t GetDevicesBytes = 0;
constexpr uint32_t CloseDeviceBytes = 4;

// Tries each candidate export name in turn and returns at the first found; entry stays null when
// none is.
bool BindEntry(const TDynamicLibrary &library, const char *name, uint32_t argumentBytes, void *&entry) {
    entry = nullptr;
    for (const std::string &exportName : EntryExportNames(name, argumentBytes, DecoratedNames)) {
        entry = library.Entry(exportName);
        if (entry != nullptr)
            return true;
    }
    return false;
}

#ifdef VORLIX_ENTRY_CALL_ANY_CONVENTION
// One 32-bit stack word per argument: the integers zero-extended, the pointers as they are.
template <typename T> uint32_t StackWord(T argument) {
    static_assert(sizeof(T) <= sizeof(uint32_t), "every argument is one stack word");
    if constexpr (std::is_pointer_v<T>)
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(argument));
    else
        return static_cast<uint32_t>(argument);
}
#endif

} // namespace

// E.g. "GetDevices" with 0 bytes, decorated, gives "GetDevices", "GetDevices@0" and
// "_GetDevices@0".
std::vector<std::string> EntryExportNames(const std::string &name, uint32_t argumentBytes, bool decorated) {
    if (!decorated)
        return {name};
    const std::string suffix = "@" + std::to_string(argumentBytes);
    return {name, name + suffix, "_" + name + suffix};
}

bool TVendorLibrary::Bind(const std::string &fileName, std::string &error) {
    Unbind();
    std::string loadError;
    // True only when the file itself failed to load, not when an entry is missing.
    loadFailed_ = !LibraryHandle.Open(fileName, loadError);
    if (loadFailed_) {
        error = "The vendor USB library " + fileName + " could not be loaded: " + loadError;
        return false;
    }
    const char *missing = nullptr;
    // The entries are looked up in a fixed order, so the error names the first one missing.
    if (!BindEntry(LibraryHandle, "ResolveDeviceIndex", ResolveDeviceIndexBytes, resolveDeviceIndex_))
        missing = "ResolveDeviceIndex";
    else if (!BindEntry(LibraryHandle, "QueryDeviceInfo", QueryDeviceInfoBytes, queryDeviceInfo_))
        missing = "QueryDeviceInfo";
    else if (!BindEntry(LibraryHandle, "GetDeviceSerialNumber", GetDeviceSerialNumberBytes, getDeviceSerialNumber_))
        missing = "GetDeviceSerialNumber";
    else if (!BindEntry(LibraryHandle, "GenericVendorRead", GenericVendorReadBytes, genericVendorRead_))
        missing = "GenericVendorRead";
    else if (!BindEntry(LibraryHandle, "GenericVendorWrite", GenericVendorWriteBytes, genericVendorWrite_))
        missing = "GenericVendorWrite";
    else if (!BindEntry(LibraryHandle, "GetDevices", GetDevicesBytes, getDevices_))
        missing = "GetDevices";
    if (missing != nullptr) {
        error = std::string("The vendor USB library ") + fileName + " lacks the required entry " + missing + ".";
        // Closes the library and clears the entries found before the missing one.
        Unbind();
        return false;
    }
    // Optional: its result is ignored, and CloseDevice returns 0 without it.
    BindEntry(LibraryHandle, "DAVLUX_CloseDevice", CloseDeviceBytes, CloseDeviceEntry);
    return true;
}

void TVendorLibrary::Unbind() {
    LibraryHandle.Close();
    resolveDeviceIndex_ = nullptr;
    queryDeviceInfo_ = nullptr;
    getDeviceSerialNumber_ = nullptr;
    genericVendorRead_ = nullptr;
    genericVendorWrite_ = nullptr;
    getDevices_ = nullptr;
    CloseDeviceEntry = nullptr;
    // A newly bound library's calls learn the convention afresh.
    convention_ = TCallingConvention::Unknown;
}

template <typename Fn, typename... Args> uint32_t TVendorLibrary::Call(void *entry, Args... args) const {
#ifdef VORLIX_ENTRY_CALL_ANY_CONVENTION
    // One extra word, so that the array is never empty.
    const uint32_t words[] = {StackWord(args)..., 0};
    // The padding word is not counted, so GetDevices passes no words.
    constexpr uint32_t count = sizeof...(Args);
    uint32_t popped = 0;
    const uint32_t result = VorlixCallEntryAnyConvention(entry, words, count, &popped);
    // E.g. GenericVendorRead passes 6 words: 24 popped bytes show Stdcall, and 0 shows Cdecl.
    const TCallingConvention shown = ConventionFromPoppedBytes(popped, count * 4);
    TCallingConvention unknown = TCallingConvention::Unknown;
    // Only the first call that shows a convention sets it; compare_exchange leaves a value already
    // set alone.
    if (shown != TCallingConvention::Unknown)
        convention_.compare_exchange_strong(unknown, shown);
    return result;
#else
    // Each platform here has one convention, so the entry is called through its declared function
    // type.
    return reinterpret_cast<Fn>(entry)(args...);
#endif
}

uint32_t TVendorLibrary::ResolveDeviceIndex(uint32_t index) const {
    return Call<ResolveDeviceIndexFn>(resolveDeviceIndex_, index);
}

uint32_t TVendorLibrary::QueryDeviceInfo(uint32_t index, uint32_t *nameSize, char *name) const {
    // Only nameSize and name are given; the other three pointer arguments are null.
    return Call<QueryDeviceInfoFn>(queryDeviceInfo_, index, static_cast<void *>(nullptr), nameSize, name,
                                   static_cast<void *>(nullptr), static_cast<void *>(nullptr));
}

uint32_t TVendorLibrary::GetDeviceSerialNumber(uint32_t index, uint64_t *serial) const {
    return Call<GetDeviceSerialNumberFn>(getDeviceSerialNumber_, index, serial);
}

uint32_t TVendorLibrary::GenericVendorRead(uint32_t index, uint8_t request, uint16_t value, uint16_t indexField,
                                           uint32_t *size, uint8_t *buffer) const {
    // On x86, request and value are each widened by StackWord to one zero-extended word.
    return Call<GenericVendorReadFn>(genericVendorRead_, index, request, value, indexField, size, buffer);
}

uint32_t TVendorLibrary::GenericVendorWrite(uint32_t index, uint8_t request, uint16_t value, uint16_t indexField,
                                            uint32_t size, const uint8_t *data) const {
    return Call<GenericVendorWriteFn>(genericVendorWrite_, index, request, value, indexField, size, data);
}

uint32_t TVendorLibrary::GetDevices() const { return Call<GetDevicesFn>(getDevices_); }

uint32_t TVendorLibrary::CloseDevice(uint32_t index) const {
    // 0 when the library lacks DAVLUX_CloseDevice.
    return CloseDeviceEntry != nullptr ? Call<CloseDeviceFn>(CloseDeviceEntry, index) : 0;
}
