#pragma once

// One listed device with a known EEPROM image, opened through the library.

#include "tests/usb/UsbLibraryFixture.h"

#include <vector>

inline std::vector<uint8_t> PatternBytes(std::size_t length, uint8_t seed) {
    std::vector<uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>((i * 7 + seed) ^ (i >> 8));
    return bytes;
}

// A transfer as the device saw it: EEPROM address and data bytes.
struct TPiece {
    uint16_t Address;
    uint16_t Length;
    bool operator==(const TPiece &other) const { return Address == other.Address && Length == other.Length; }
};

inline std::ostream &operator<<(std::ostream &stream, const TPiece &piece) {
    return stream << "(" << piece.Address << ", " << piece.Length << ")";
}

class TEepromTest : public TUsbLibraryTest {
protected:
    static constexpr uint8_t ReadType = 0xC0;
    static constexpr uint8_t WriteType = 0x40;

    void SetUp() override {
        TUsbLibraryTest::SetUp();
        Device = &Bus.AddDevice(ListedDevice());
        Device->SetEeprom(Original);
        Index = OpenOnlyDevice();
    }

    // The EEPROM transfers of one direction, as (address, length); also checks that each
    // carried the EEPROM request with index field 0.
    std::vector<TPiece> Pieces(uint8_t requestType) const {
        std::vector<TPiece> pieces;
        for (const TEmulatedTransfer &transfer : Device->EepromTransfers()) {
            EXPECT_EQ(transfer.Request, TEmulatedUsbDevice::EepromRequest);
            EXPECT_EQ(transfer.Index, 0);
            if (transfer.RequestType == requestType)
                pieces.push_back({transfer.Value, transfer.Length});
        }
        return pieces;
    }

    const std::vector<uint8_t> Original = PatternBytes(TEmulatedUsbDevice::EepromSize, 3);
    TEmulatedUsbDevice *Device = nullptr;
    uint32_t Index = DAVLUX_NO_DEVICE;
};
