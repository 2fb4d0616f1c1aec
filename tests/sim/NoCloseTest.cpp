/*
 * Checks that TVendorLibrary still binds a simulator library without DAVLUX_CloseDevice. The
 * loaded file must lack that entry and still export VorlixSim_Reload. CloseDevice still returns
 * OK, and a two-byte EEPROM write and read at 7680 still round-trips afterwards.
 */
#include "device/VendorLibrary.h"
#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

// Run with the library built without DAVLUX_CloseDevice first on the loader's path (on
// Windows: beside the test program).
TEST(SimNoCloseTest, BindsWithoutTheCloseEntryAndStillWorks) {
    TVendorLibrary library;
    std::string error;
    ASSERT_TRUE(library.Bind(TVendorLibrary::FileName, error)) << error;
    EXPECT_FALSE(library.HasCloseDevice());
    ASSERT_TRUE(LibraryIsLoaded(TVendorLibrary::FileName));
    EXPECT_EQ(LoadedLibraryEntry(TVendorLibrary::FileName, "DAVLUX_CloseDevice"), nullptr);
    EXPECT_NE(LoadedLibraryEntry(TVendorLibrary::FileName, "VorlixSim_Reload"), nullptr);

    ASSERT_EQ(library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
    // The device is used again without a new resolve, so the binding's CloseDevice leaves index 0
    // usable.
    EXPECT_EQ(library.CloseDevice(0), DAVLUX_STATUS_OK) << "the binding stands in for the missing entry";
    const uint8_t data[] = {0x12, 0x34};
    ASSERT_EQ(library.GenericVendorWrite(0, 0xA2, 7680, 0, sizeof data, data), DAVLUX_STATUS_OK);
    uint8_t back[2] = {};
    uint32_t size = sizeof back;
    ASSERT_EQ(library.GenericVendorRead(0, 0xA2, 7680, 0, &size, back), DAVLUX_STATUS_OK);
    EXPECT_EQ(back[0], 0x12);
    EXPECT_EQ(back[1], 0x34);
}
