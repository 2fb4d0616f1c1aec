/*
 * Turns environment variables into a TSimSettings: LoadSimSettings starts from the struct's
 * defaults and lets each reader overwrite one field only when its variable is set, non-empty and
 * valid. Every reader goes through Variable and then a parser built on std::from_chars; a bad
 * value is reported once on stderr and leaves its target untouched. List readers build a local
 * vector and replace the target only after every item parsed. The bools the readers return feed
 * the Has flags, so a flag is set only by an accepted value.
 */
#include "device/sim/SimSettings.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

const char *Variable(const char *name) {
    const char *text = std::getenv(name);
    // An empty variable counts as unset, so it keeps the default without any report.
    return text != nullptr && *text != '\0' ? text : nullptr;
}

// Whole-string unsigned parse in the given base, refusing signs, blanks and values past max.
bool ParseDigits(const std::string &text, int base, uint64_t max, uint64_t &value) {
    const char *end = text.data() + text.size();
    uint64_t result = 0;
    const auto [stop, error] = std::from_chars(text.data(), end, result, base);
    // For an unsigned target from_chars takes no sign and no blanks, overflow gives an error code,
    // and stop != end rejects trailing text: "12x" stops at the x and fails.
    if (text.empty() || error != std::errc() || stop != end || result > max)
        return false;
    value = result;
    return true;
}

bool HasHexPrefix(const std::string &text) {
    // The size must exceed 2, so "0x" alone is parsed as decimal and fails at the x instead of
    // passing as empty hex.
    return text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

// Decimal, or hexadecimal after 0x.
bool ParseNumber(const std::string &text, uint64_t max, uint64_t &value) {
    if (HasHexPrefix(text))
        return ParseDigits(text.substr(2), 16, max, value);
    return ParseDigits(text, 10, max, value);
}

// Hexadecimal with an optional 0x, at most maxDigits digits.
bool ParseHex(const std::string &text, size_t maxDigits, uint64_t &value) {
    const std::string digits = HasHexPrefix(text) ? text.substr(2) : text;
    // The digit count bounds the value: two digits cap it at 0xFF, sixteen at 64 bits. Leading
    // zeros count, so "0x001" is refused when two are allowed.
    if (digits.size() > maxDigits)
        return false;
    return ParseDigits(digits, 16, std::numeric_limits<uint64_t>::max(), value);
}

void ReportBadValue(const char *name, const char *text, const char *expected) {
    std::fprintf(stderr, "libdavlux (simulated): %s=\"%s\" is not %s; using the default.\n", name, text, expected);
}

template <typename T> bool ReadNumber(const char *name, uint64_t max, T &target) {
    const char *text = Variable(name);
    if (text == nullptr)
        return false;
    uint64_t value = 0;
    if (!ParseNumber(text, max, value)) {
        ReportBadValue(name, text, "a number in range");
        return false;
    }
    // Each caller here passes a max that fits T, so this cast keeps the value: UINT32_MAX for the
    // 32-bit fields and the int maximum for the errno field.
    target = static_cast<T>(value);
    return true;
}

template <typename T> bool ReadHex(const char *name, size_t maxDigits, T &target) {
    const char *text = Variable(name);
    if (text == nullptr)
        return false;
    uint64_t value = 0;
    if (!ParseHex(text, maxDigits, value)) {
        // Only 2 and 16 are ever passed, so the message follows maxDigits.
        ReportBadValue(name, text, maxDigits == 2 ? "a hex byte" : "a hex number of up to 16 digits");
        return false;
    }
    target = static_cast<T>(value);
    return true;
}

bool ReadRange(const char *name, uint32_t &first, uint32_t &last) {
    const char *text = Variable(name);
    if (text == nullptr)
        return false;
    const std::string range = text;
    // The text splits at its first dash: "0x10-0x1F" gives 16 and 31. Equal ends are accepted and
    // cover one address.
    const size_t dash = range.find('-');
    uint64_t low = 0;
    uint64_t high = 0;
    if (dash == std::string::npos || !ParseNumber(range.substr(0, dash), UINT32_MAX, low) ||
        !ParseNumber(range.substr(dash + 1), UINT32_MAX, high) || low > high) {
        ReportBadValue(name, text, "an address range \"first-last\"");
        return false;
    }
    first = static_cast<uint32_t>(low);
    last = static_cast<uint32_t>(high);
    return true;
}

// "SERIAL=IMAGE,SERIAL=IMAGE,...": serials in hex, each image path optional ("SERIAL" alone),
// each serial optionally followed by "@N", the rescans that still find it plugged in.
void ReadSequence(const char *name, std::vector<TSimSequenceDevice> &target) {
    const char *text = Variable(name);
    if (text == nullptr)
        return;
    std::vector<TSimSequenceDevice> devices;
    const std::string list = text;
    // The <= lets a trailing comma produce an empty last item, which fails to parse and rejects
    // the list; start then passes the end and the loop stops.
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string item = list.substr(start, comma - start);
        const std::size_t equals = item.find('=');
        const std::string unit = item.substr(0, equals);
        const std::size_t at = unit.find('@');
        TSimSequenceDevice device;
        // "1A@2=a.img" gives unit "1A@2", serial 0x1A, PluggedRescans 2 and image "a.img". Without
        // '@', at is npos and substr(0, npos) is the whole unit.
        if (!ParseHex(unit.substr(0, at), 16, device.Serial) ||
            (at != std::string::npos && !ParseNumber(unit.substr(at + 1), UINT64_MAX, device.PluggedRescans))) {
            ReportBadValue(name, text,
                           "a list \"SERIAL[@N]=IMAGE,...\" of hex serial numbers, rescans plugged in and image files");
            // One bad item rejects the whole list, and target keeps what it held.
            return;
        }
        if (equals != std::string::npos)
            device.ImagePath = item.substr(equals + 1);
        devices.push_back(device);
        start = comma + 1;
    }
    target = std::move(devices);
}

// "N,FIRST-LAST,...": numbers from 1 and ranges of them.
void ReadNumberRanges(const char *name, std::vector<std::pair<uint64_t, uint64_t>> &target) {
    const char *text = Variable(name);
    if (text == nullptr)
        return;
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    const std::string list = text;
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string item = list.substr(start, comma - start);
        const std::size_t dash = item.find('-');
        uint64_t low = 0;
        uint64_t high = 0;
        // A lone number has no dash, so both ends parse from the whole item: "5" becomes [5, 5]
        // and "3-7" becomes [3, 7]. Zero is refused because reads are counted from 1.
        if (!ParseNumber(item.substr(0, dash), UINT64_MAX, low) ||
            !ParseNumber(dash == std::string::npos ? item : item.substr(dash + 1), UINT64_MAX, high) || low == 0 ||
            low > high) {
            ReportBadValue(name, text, "a list \"N,FIRST-LAST,...\" of numbers from 1");
            return;
        }
        ranges.emplace_back(low, high);
        start = comma + 1;
    }
    target = std::move(ranges);
}

void ReadText(const char *name, std::string &target) {
    if (const char *text = Variable(name))
        target = text;
}

} // namespace

TSimSettings LoadSimSettings() {
    TSimSettings settings;
    ReadNumber(SimDevicesSetting, UINT32_MAX - 1, settings.Devices);
    // A rescan keeps the starting count unless its own variable overrides it.
    settings.DevicesAfterRescan = settings.Devices;
    ReadNumber(SimDevicesAfterRescanSetting, UINT32_MAX - 1, settings.DevicesAfterRescan);
    // The cap at the int maximum keeps the errno cast exact; HasDetectError is true only for a
    // value that was accepted.
    settings.HasDetectError =
        ReadNumber(SimDetectErrorSetting, static_cast<uint64_t>(std::numeric_limits<int>::max()), settings.DetectErrno);
    ReadText(SimProductSetting, settings.Product);
    settings.HasNameSize = ReadNumber(SimNameSizeSetting, UINT32_MAX, settings.NameSize);
    ReadNumber(SimQueryStatusSetting, UINT32_MAX, settings.QueryStatus);
    ReadText(SimImageSetting, settings.ImagePath);
    // The mode is limited to two hex digits and the serial to sixteen, so each always fits its
    // field.
    ReadHex(SimModeSetting, 2, settings.Mode);
    ReadHex(SimSerialSetting, 16, settings.Serial);
    ReadNumber(SimReadStatusSetting, UINT32_MAX, settings.ReadStatus);
    ReadNumberRanges(SimFailingReadsSetting, settings.FailingReads);
    ReadNumber(SimWriteStatusSetting, UINT32_MAX, settings.WriteStatus);
    settings.HasReadLimit = ReadNumber(SimReadLimitSetting, UINT32_MAX, settings.ReadLimit);
    settings.HasUnplugAfterWrites = ReadNumber(SimUnplugAfterWritesSetting, UINT64_MAX, settings.UnplugAfterWrites);
    // The protected range counts only when both ends parse and first is not past last.
    settings.HasProtect = ReadRange(SimProtectSetting, settings.ProtectFirst, settings.ProtectLast);
    // Capped at ten seconds a page so that a typo cannot hang the program for days.
    ReadNumber(SimPageWriteUsSetting, 10'000'000, settings.PageWriteMicroseconds);
    ReadText(SimCallLogSetting, settings.CallLogPath);
    // Each list is read whole and falls back as a unit.
    ReadSequence(SimSequenceSetting, settings.Sequence);
    ReadNumberRanges(SimSequenceTimesSetting, settings.SequenceTimes);
    return settings;
}
