// The binding on 32-bit x86 over the simulated library built with one calling convention
// (this build's VORLIX_SIM_CONVENTION): the first call with arguments tells the convention,
// and the identity, a write and the whole EEPROM read come back as the device holds them.

#include "tests/sim/SimTestFixture.h"

#include <gtest/gtest.h>

namespace {

using BindingConvention = SimTest;

TEST_F(BindingConvention, TheFirstCallWithArgumentsShowsTheLibrarysConvention) {
    Configure({});
    // GetDevices passes nothing, which both conventions pop alike.
    Library.GetDevices();
    EXPECT_EQ(Library.CallingConvention(), TCallingConvention::Unknown);
    ASSERT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
    EXPECT_EQ(Library.CallingConvention(), VORLIX_EXPECTED_CONVENTION);

    char name[260] = {};
    uint32_t nameSize = sizeof name;
    Library.QueryDeviceInfo(0, &nameSize, name);
    EXPECT_EQ(std::string(name, nameSize), "TARQO USB-EE Simulated Device");
    uint64_t serial = 0;
    Library.GetDeviceSerialNumber(0, &serial);
    EXPECT_EQ(serial, 0x5A170C9321E47B08u);

    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
    EXPECT_EQ(WriteBytes(7680, bytes), 0u);
    const std::vector<uint8_t> image = ReadEeprom();
    ASSERT_EQ(image.size(), EepromBytes);
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 7680, image.begin() + 7685), bytes);
    EXPECT_EQ(Library.CallingConvention(), VORLIX_EXPECTED_CONVENTION);
    Library.CloseDevice(0);
}

} // namespace
