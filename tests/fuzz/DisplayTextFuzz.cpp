// The display texts on any bytes: the device's name, the spaced hex of a dump or a pass, the
// serial number, the mode byte and the hex and decimal texts of codes and addresses, each
// compared with the text it must be, built here with printf's own conversions.

#include "tests/fuzz/FuzzCheck.h"
#include "text/DisplayText.h"

#include <cinttypes>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

uint64_t LittleEndian(const uint8_t *data, size_t size) {
    uint64_t value = 0;
    for (size_t i = 0; i < size && i < 8; ++i)
        value |= static_cast<uint64_t>(data[i]) << (8 * i);
    return value;
}

std::string Printed(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string Printed(const char *format, ...) {
    char text[64];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    FUZZ_CHECK(length >= 0 && static_cast<size_t>(length) < sizeof text);
    return text;
}

void CheckName(const uint8_t *data, size_t size) {
    // The device's name buffer as it came, any length: the text stops at the first NUL and
    // shows every control character as a space.
    const std::string text = NameToText(reinterpret_cast<const char *>(data), size);
    const void *nul = std::memchr(data, 0, size);
    const size_t length = nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t *>(nul) - data) : size;
    FUZZ_CHECK(text.size() == length);
    for (size_t i = 0; i < length; ++i) {
        const bool control = data[i] < 0x20 || data[i] == 0x7F;
        FUZZ_CHECK(static_cast<uint8_t>(text[i]) == (control ? ' ' : data[i]));
    }
}

void CheckBytes(const uint8_t *data, size_t size) {
    const std::string text = BytesToHex(data, size);
    FUZZ_CHECK(text == BytesToHex(std::string(reinterpret_cast<const char *>(data), size)));
    FUZZ_CHECK(text.size() == 3 * size);
    for (size_t i = 0; i < size; ++i)
        FUZZ_CHECK(text.compare(3 * i, 3, Printed("%02X ", data[i])) == 0);
}

void CheckNumbers(const uint8_t *data, size_t size) {
    const uint64_t value = LittleEndian(data, size);
    const uint8_t firstByte = size > 0 ? data[0] : 0;

    FUZZ_CHECK(HexDigit(firstByte) == "0123456789ABCDEF"[firstByte & 0x0F]);

    const std::string serial = SerialToText(value);
    FUZZ_CHECK(serial == Printed("%04X-%04X-%04X-%04X", static_cast<unsigned>(value >> 48),
                                 static_cast<unsigned>((value >> 32) & 0xFFFF),
                                 static_cast<unsigned>((value >> 16) & 0xFFFF), static_cast<unsigned>(value & 0xFFFF)));

    const std::string mode = ModeToText(firstByte);
    if (firstByte == 0xC0)
        FUZZ_CHECK(mode == "C0 (plain)");
    else if (firstByte == 0xC2)
        FUZZ_CHECK(mode == "C2 (firmware)");
    else if (firstByte == 0x00)
        FUZZ_CHECK(mode == "00 (erased)");
    else
        FUZZ_CHECK(mode == Printed("%02X (???)", firstByte));

    FUZZ_CHECK(DecimalText(static_cast<uint32_t>(value)) == Printed("%" PRIu32, static_cast<uint32_t>(value)));

    // Widths from -8 to 55: the program asks for 2 and 4; past the digits a width only pads.
    const int width = size > 8 ? static_cast<int>(data[8] % 64) - 8 : 4;
    FUZZ_CHECK(HexText(value, width) == Printed("%0*" PRIX64, width > 0 ? width : 1, value));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    CheckName(data, size);
    CheckBytes(data, size);
    CheckNumbers(data, size);
    return 0;
}
