/*
 * Reads USB string descriptors with GET_DESCRIPTOR control transfers and turns serial number text
 * into a 64-bit value. ReadStringDescriptor first reads descriptor 0 for the language list. It
 * uses the first language id to read the wanted string, then narrows that string to 8-bit text.
 * ParseHexSerial works only on text and needs no device.
 */
#include "device/usb/StringDescriptor.h"

#include "device/usb/UsbStatus.h"

#include <libusb.h>

namespace {

constexpr int MaxDescriptorBytes = 255;

// Checks the header and returns the descriptor's own length byte, not the count received. Fewer
// than 2 bytes, a non-string type, or a length byte beyond what arrived is an I/O error; negative
// libusb codes pass through.
int ReadRawString(libusb_device_handle *handle, uint8_t stringIndex, uint16_t languageId,
                  unsigned char (&buffer)[MaxDescriptorBytes]) {
    const int received = libusb_control_transfer(
        handle, LIBUSB_ENDPOINT_IN | LIBUSB_REQUEST_TYPE_STANDARD | LIBUSB_RECIPIENT_DEVICE,
        LIBUSB_REQUEST_GET_DESCRIPTOR, static_cast<uint16_t>((LIBUSB_DT_STRING << 8) | stringIndex), languageId, buffer,
        MaxDescriptorBytes, TransferTimeoutMs(MaxDescriptorBytes));
    if (received < 0)
        return received;
    if (received < 2 || buffer[1] != LIBUSB_DT_STRING || buffer[0] > received)
        return LIBUSB_ERROR_IO;
    return buffer[0];
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

int ReadStringDescriptor(libusb_device_handle *handle, uint8_t stringIndex, std::string &text) {
    text.clear();
    if (stringIndex == 0)
        return 0;
    unsigned char buffer[MaxDescriptorBytes];
    const int languagesLength = ReadRawString(handle, 0, 0, buffer);
    if (languagesLength < 0)
        return languagesLength;
    if (languagesLength < 4)
        return LIBUSB_ERROR_IO;
    // Language ids are little-endian 16-bit values starting at byte 2. Only the first is used, so
    // 4 bytes are the least that holds one.
    const auto languageId = static_cast<uint16_t>(buffer[2] | (buffer[3] << 8));
    const int length = ReadRawString(handle, stringIndex, languageId, buffer);
    if (length < 0)
        return length;
    // Code units start after the 2-byte header, and an odd trailing byte is dropped. Example:
    // length 8 holds 3 units, at bytes 2 to 7.
    for (int i = 2; i + 1 < length; i += 2) {
        const unsigned codeUnit = buffer[i] | (buffer[i + 1] << 8);
        text.push_back(codeUnit < 256 ? static_cast<char>(codeUnit) : '?');
    }
    return 0;
}

// Separators are skipped anywhere, so "12-34:AB" reads as 0x1234AB. A 17th digit fails rather than
// overflowing.
bool ParseHexSerial(const std::string &text, uint64_t &serial) {
    uint64_t value = 0;
    int digits = 0;
    for (char c : text) {
        if (c == '-' || c == ':' || c == '.' || c == ' ')
            continue;
        const int digit = HexValue(c);
        if (digit < 0 || digits == 16)
            return false;
        value = value * 16 + static_cast<uint64_t>(digit);
        ++digits;
    }
    // Text that is empty or holds only separators has no digits and is refused, leaving serial
    // untouched.
    if (digits == 0)
        return false;
    serial = value;
    return true;
}
