// The USB id list, as DAVLUX_DEVICE_IDS hands it over: any text. Each word (separated by
// commas, semicolons or white space) is either one entry "vvvv:pppp" or skipped as written, in
// order; a device matches exactly the entries' ids; the check of the variable names every
// skipped word on stderr and refuses a list in which nothing parsed.

#include "device/usb/DeviceIdList.h"
#include "tests/fuzz/FuzzCheck.h"

#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Words(const std::string &text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ',' || c == ';' || std::isspace(static_cast<unsigned char>(c)) != 0) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

bool FourHexDigits(const std::string &text, size_t at, uint16_t &value) {
    if (text.size() < at + 4)
        return false;
    const std::string digits = text.substr(at, 4);
    for (char c : digits)
        if (std::isxdigit(static_cast<unsigned char>(c)) == 0)
            return false;
    value = static_cast<uint16_t>(std::strtoul(digits.c_str(), nullptr, 16));
    return true;
}

// "vvvv:pppp" or "vvvv:*", nothing more.
bool IsEntry(const std::string &word, TDeviceId &id) {
    if (!FourHexDigits(word, 0, id.VendorId) || word.size() < 6 || word[4] != ':')
        return false;
    if (word.size() == 6)
        return (id.AnyProduct = word[5] == '*');
    return word.size() == 9 && FourHexDigits(word, 5, id.ProductId);
}

// What fn writes to stderr.
template <typename TFunction> std::string StandardError(TFunction fn) {
    std::fflush(stderr);
    FILE *capture = std::tmpfile();
    FUZZ_CHECK(capture != nullptr);
    const int saved = dup(STDERR_FILENO);
    dup2(fileno(capture), STDERR_FILENO);
    fn();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::string text;
    std::rewind(capture);
    for (int c; (c = std::fgetc(capture)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(capture);
    return text;
}

size_t Count(const std::string &text, const std::string &part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    const TDeviceIdList list = TDeviceIdList::Parse(text);

    const std::vector<std::string> words = Words(text);
    FUZZ_CHECK(list.Entries().size() + list.Skipped().size() == words.size());
    size_t entry = 0;
    size_t skipped = 0;
    for (const std::string &word : words) {
        TDeviceId expected;
        if (IsEntry(word, expected)) {
            FUZZ_CHECK(entry < list.Entries().size());
            const TDeviceId &got = list.Entries()[entry++];
            FUZZ_CHECK(got.VendorId == expected.VendorId && got.AnyProduct == expected.AnyProduct);
            FUZZ_CHECK(got.AnyProduct || got.ProductId == expected.ProductId);
        } else {
            FUZZ_CHECK(skipped < list.Skipped().size() && list.Skipped()[skipped++] == word);
        }
    }

    // The first four bytes as a device's ids: it matches when an entry names them.
    const uint16_t vendor = size >= 2 ? static_cast<uint16_t>(data[0] | data[1] << 8) : 0;
    const uint16_t product = size >= 4 ? static_cast<uint16_t>(data[2] | data[3] << 8) : 0;
    bool listed = false;
    for (const TDeviceId &id : list.Entries()) {
        FUZZ_CHECK(list.Matches(id.VendorId, id.AnyProduct ? product : id.ProductId));
        listed = listed || (id.VendorId == vendor && (id.AnyProduct || id.ProductId == product));
    }
    FUZZ_CHECK(list.Matches(vendor, product) == listed);

    // The same text in the environment, as far as an environment value can hold it.
    const std::string value = text.substr(0, text.find('\0'));
    setenv(DeviceIdsVariable, value.c_str(), 1);
    const TDeviceIdList active = ActiveDeviceIdList("7a71:*");
    const TDeviceIdList fromValue = TDeviceIdList::Parse(value);
    FUZZ_CHECK(value.empty() ? active.Entries().size() == 1 && active.Entries()[0].VendorId == 0x7a71
                             : active.Entries().size() == fromValue.Entries().size());
    bool usable = false;
    const std::string messages = StandardError([&usable] { usable = DeviceIdVariableUsable(); });
    unsetenv(DeviceIdsVariable);
    FUZZ_CHECK(usable == (value.empty() || !fromValue.Entries().empty()));
    if (!usable) {
        // One message, which quotes the whole value, line breaks and all.
        FUZZ_CHECK(Count(messages, "\n") == 1 + Count(value, "\n") &&
                   messages.find("holds no device id") != std::string::npos);
        FUZZ_CHECK(fromValue.Skipped().empty() ||
                   messages.find('"' + fromValue.Skipped()[0] + '"') != std::string::npos);
    } else {
        FUZZ_CHECK(Count(messages, "\n") == (value.empty() ? 0 : fromValue.Skipped().size()));
        for (const std::string &word : fromValue.Skipped())
            FUZZ_CHECK(messages.find('"' + word + '"') != std::string::npos);
    }
    return 0;
}
