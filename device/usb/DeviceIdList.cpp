/*
 * Turns a text list of vendor:product ids into entries and matches devices against it. Parse
 * replaces commas and semicolons with spaces, splits the text on white space, and hands each word
 * to ParseEntry, which either keeps it as an id or records it as skipped. ActiveDeviceIdList
 * prefers the environment variable to the built-in text. DeviceIdVariableUsable parses the same
 * variable only to report on stderr and to refuse a list in which nothing parsed.
 */
#include "device/usb/DeviceIdList.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// Needs exactly four hex digits of either case, so "0x1a" and "1a2" fail. Four digits top out at
// 0xFFFF, so the final cast never truncates. Example: "1A2b" gives 1*4096 + 10*256 + 2*16 + 11 =
// 6699.
bool ParseHex16(const std::string &text, uint16_t &value) {
    if (text.size() != 4)
        return false;
    uint32_t result = 0;
    for (char c : text) {
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            return false;
        result = result * 16 + digit;
    }
    value = static_cast<uint16_t>(result);
    return true;
}

bool ParseEntry(const std::string &text, TDeviceId &id) {
    // Splits at the first colon. "1234:*" gives vendor 1234 with any product; a second colon stays
    // in the product text and makes the entry fail.
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    if (!ParseHex16(text.substr(0, colon), id.VendorId))
        return false;
    const std::string product = text.substr(colon + 1);
    if (product == "*") {
        id.AnyProduct = true;
        return true;
    }
    return ParseHex16(product, id.ProductId);
}

} // namespace

// Separators become spaces first, so ",,1234:5678;;" yields one entry and no empty words. Entries
// keep the order of the text, and duplicates are kept.
TDeviceIdList TDeviceIdList::Parse(const std::string &text) {
    std::string spaced = text;
    for (char &c : spaced)
        if (c == ',' || c == ';')
            c = ' ';
    TDeviceIdList list;
    std::istringstream words(spaced);
    std::string word;
    while (words >> word) {
        TDeviceId id;
        if (ParseEntry(word, id))
            list.entries_.push_back(id);
        else
            list.skipped_.push_back(word);
    }
    return list;
}

// Returns on the first match, so a duplicate entry changes nothing; a "*" entry matches every
// product of its vendor.
bool TDeviceIdList::Matches(uint16_t vendorId, uint16_t productId) const {
    for (const TDeviceId &id : entries_)
        if (id.VendorId == vendorId && (id.AnyProduct || id.ProductId == productId))
            return true;
    return false;
}

namespace {

// An empty value counts as unset, so both callers fall back to the built-in list or pass in that
// case.
const char *DeviceIdVariable() {
    const char *text = std::getenv(DeviceIdsVariable);
    return text != nullptr && text[0] != '\0' ? text : nullptr;
}

} // namespace

TDeviceIdList ActiveDeviceIdList(const char *builtInIds) {
    const char *fromEnvironment = DeviceIdVariable();
    return TDeviceIdList::Parse(fromEnvironment != nullptr ? fromEnvironment : builtInIds);
}

// True when the variable is unset or empty, since the built-in list then applies. A value with no
// parsable entry is refused, with a message quoting the first bad word. Otherwise each bad word
// gets its own warning and the call still succeeds.
bool DeviceIdVariableUsable() {
    const char *text = DeviceIdVariable();
    if (text == nullptr)
        return true;
    const TDeviceIdList list = TDeviceIdList::Parse(text);
    if (list.Entries().empty()) {
        std::string message =
            std::string("libdavlux: ") + DeviceIdsVariable + "=\"" + text + "\" holds no device id \"vvvv:pppp\"";
        if (!list.Skipped().empty())
            message += "; the first entry that does not parse is \"" + list.Skipped().front() + "\"";
        std::fprintf(stderr, "%s.\n", message.c_str());
        return false;
    }
    for (const std::string &entry : list.Skipped())
        std::fprintf(stderr, "libdavlux: %s: skipping \"%s\", which is not a device id \"vvvv:pppp\".\n",
                     DeviceIdsVariable, entry.c_str());
    return true;
}
