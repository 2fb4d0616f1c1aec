// The USB string descriptors and the serial number in hex. No device and no libusb: the one
// libusb call that StringDescriptor.cpp makes, the control transfer, is answered below from the
// fuzzer's bytes. The input is the string index asked for, then one answer per transfer: a
// byte n (n below 0xF0: n data bytes follow, at most as many as the transfer asked for; from
// 0xF0 on: the transfer fails with libusb error code 0xEF - n), then the data. Once the input
// runs out every transfer stalls.
//
// The text must be the second descriptor's UTF-16 code units (below 256 as that byte, any other
// as '?') when both descriptors are whole, and an error otherwise; a serial must parse exactly
// when the text holds 1 to 16 hex digits besides separators, to the value of those digits.

#include "device/usb/StringDescriptor.h"
#include "tests/fuzz/FuzzCheck.h"

#include <libusb.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct TAnswer {
    int Error = 0; // 0, or the negative libusb error code
    std::vector<uint8_t> Bytes;
};

struct TTransfer {
    uint8_t RequestType;
    uint8_t Request;
    uint16_t Value;
    uint16_t Index;
    uint16_t Length;
    TAnswer Answer;
};

const uint8_t *Input = nullptr;
size_t InputSize = 0;
size_t InputAt = 0;
std::vector<TTransfer> Transfers;

} // namespace

extern "C" int LIBUSB_CALL libusb_control_transfer(libusb_device_handle *, uint8_t requestType, uint8_t request,
                                                   uint16_t value, uint16_t index, unsigned char *data, uint16_t length,
                                                   unsigned int) {
    TTransfer transfer{requestType, request, value, index, length, {}};
    if (InputAt >= InputSize) {
        transfer.Answer.Error = LIBUSB_ERROR_PIPE;
    } else if (const uint8_t n = Input[InputAt++]; n >= 0xF0) {
        transfer.Answer.Error = 0xEF - n;
    } else {
        const size_t count = std::min({static_cast<size_t>(n), static_cast<size_t>(length), InputSize - InputAt});
        transfer.Answer.Bytes.assign(Input + InputAt, Input + InputAt + count);
        InputAt += count;
        // Into the caller's buffer, as the kernel would: it must hold what it asked for.
        if (count > 0)
            std::memcpy(data, transfer.Answer.Bytes.data(), count);
    }
    Transfers.push_back(transfer);
    return transfer.Answer.Error != 0 ? transfer.Answer.Error : static_cast<int>(transfer.Answer.Bytes.size());
}

namespace {

// A descriptor the device may send: type 3, its length byte within what arrived.
bool Whole(const TAnswer &answer) {
    return answer.Error == 0 && answer.Bytes.size() >= 2 && answer.Bytes[1] == LIBUSB_DT_STRING &&
           answer.Bytes[0] <= answer.Bytes.size();
}

std::string ExpectedText(const TAnswer &answer) {
    std::string text;
    for (size_t at = 2; at + 1 < answer.Bytes[0]; at += 2) {
        const unsigned unit = answer.Bytes[at] | answer.Bytes[at + 1] << 8;
        text += unit < 256 ? static_cast<char>(unit) : '?';
    }
    return text;
}

void CheckRequest(const TTransfer &transfer, uint8_t stringIndex, uint16_t language) {
    FUZZ_CHECK(transfer.RequestType == 0x80); // in, standard, to the device
    FUZZ_CHECK(transfer.Request == LIBUSB_REQUEST_GET_DESCRIPTOR);
    FUZZ_CHECK(transfer.Value == (LIBUSB_DT_STRING << 8 | stringIndex));
    FUZZ_CHECK(transfer.Index == language);
    FUZZ_CHECK(transfer.Length > 0 && transfer.Length <= 255);
}

void CheckHexSerial(const std::string &text) {
    std::string digits;
    bool onlyHex = true;
    for (char c : text) {
        if (c == '-' || c == ':' || c == '.' || c == ' ')
            continue;
        onlyHex = onlyHex && std::isxdigit(static_cast<unsigned char>(c)) != 0;
        digits += c;
    }
    const bool parses = onlyHex && !digits.empty() && digits.size() <= 16;
    uint64_t serial = 0x5A5A5A5A5A5A5A5Au;
    FUZZ_CHECK(ParseHexSerial(text, serial) == parses);
    if (parses)
        FUZZ_CHECK(serial == std::strtoull(digits.c_str(), nullptr, 16));
    else
        FUZZ_CHECK(serial == 0x5A5A5A5A5A5A5A5Au);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t stringIndex = data[0];
    Input = data;
    InputSize = size;
    InputAt = 1;
    Transfers.clear();

    std::string text = "left over";
    const int result = ReadStringDescriptor(nullptr, stringIndex, text);
    FUZZ_CHECK(result <= 0);

    if (stringIndex == 0) {
        FUZZ_CHECK(Transfers.empty() && result == 0 && text.empty());
    } else {
        // First the language list, then the string in the first language.
        FUZZ_CHECK(!Transfers.empty() && Transfers.size() <= 2);
        CheckRequest(Transfers[0], 0, 0);
        const TAnswer &languages = Transfers[0].Answer;
        const bool languagesUsable = Whole(languages) && languages.Bytes[0] >= 4;
        FUZZ_CHECK(Transfers.size() == (languagesUsable ? 2u : 1u));
        if (!languagesUsable) {
            FUZZ_CHECK(result < 0 && (languages.Error == 0 || result == languages.Error));
        } else {
            CheckRequest(Transfers[1], stringIndex,
                         static_cast<uint16_t>(languages.Bytes[2] | languages.Bytes[3] << 8));
            const TAnswer &string = Transfers[1].Answer;
            if (Whole(string)) {
                FUZZ_CHECK(result == 0 && text == ExpectedText(string));
            } else {
                FUZZ_CHECK(result < 0 && (string.Error == 0 || result == string.Error));
            }
        }
        if (result < 0)
            FUZZ_CHECK(text.empty());
    }

    CheckHexSerial(text);
    CheckHexSerial(std::string(reinterpret_cast<const char *>(data) + 1, size - 1));
    return 0;
}
