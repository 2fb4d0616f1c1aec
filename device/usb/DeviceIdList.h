#pragma once

// Which USB devices are the maker's: a list of vendor:product ids. A device that is not on
// the list is never opened.

#include <cstdint>
#include <string>
#include <vector>

struct TDeviceId {
    uint16_t VendorId = 0;
    uint16_t ProductId = 0;
    bool AnyProduct = false;
};

class TDeviceIdList {
public:
    // Parses entries "vvvv:pppp" (four hex digits each; pppp may be "*") separated by commas,
    // semicolons or white space. An entry that does not parse is skipped, so a typo can only
    // narrow the list, never widen it.
    static TDeviceIdList Parse(const std::string &text);

    bool Matches(uint16_t vendorId, uint16_t productId) const;
    const std::vector<TDeviceId> &Entries() const { return entries_; }
    // The entries that did not parse, as written.
    const std::vector<std::string> &Skipped() const { return skipped_; }

private:
    std::vector<TDeviceId> entries_;
    std::vector<std::string> skipped_;
};

// The name of the environment variable that replaces the build-time list.
constexpr const char *DeviceIdsVariable = "DAVLUX_DEVICE_IDS";

// The list in force: DAVLUX_DEVICE_IDS when it is set and not empty, else the list built in.
TDeviceIdList ActiveDeviceIdList(const char *builtInIds);

// Checks DAVLUX_DEVICE_IDS when it is set and not empty, naming each entry that did not parse
// on stderr. False when no entry parsed: detection then fails with EINVAL instead of looking
// for no device at all.
bool DeviceIdVariableUsable();
