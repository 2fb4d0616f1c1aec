/*
 * Points the simulated library's call log at a file that already holds a line, drives each entry
 * through TVendorLibrary across two Configure calls, and then compares the whole file. The
 * expected text shows that the log is added to rather than replaced. Each call gives one line of
 * its name and arguments. A write adds its data in hex, while a read logs only the size asked for.
 * The only-device index appears as 4294967293, the unsigned form of -3.
 */
#include "tests/sim/SimTestFixture.h"

#include <fstream>
#include <sstream>

namespace {

std::string FileText(const std::string &path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

TEST_F(SimTest, CallLogRecordsEveryEntryCallOneLineEach) {
    const std::string logPath = TempPath("calls.log");
    {
        // This line must still be there at the end, so neither Configure empties the log.
        std::ofstream earlier(logPath);
        earlier << "earlier line\n";
    }
    // With no devices attached, both resolutions fail, yet each call is still logged.
    Configure({{"VORLIX_SIM_CALL_LOG", logPath}, {"VORLIX_SIM_DEVICES", "0"}});
    EXPECT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), DAVLUX_NO_DEVICE);
    EXPECT_EQ(Library.GetDevices(), 0u);
    EXPECT_EQ(Library.ResolveDeviceIndex(0), DAVLUX_NO_DEVICE);
    Configure({{"VORLIX_SIM_CALL_LOG", logPath}});
    ASSERT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
    char name[64];
    uint32_t nameSize = sizeof name;
    EXPECT_EQ(Library.QueryDeviceInfo(0, &nameSize, name), DAVLUX_STATUS_OK);
    uint64_t serial = 0;
    EXPECT_EQ(Library.GetDeviceSerialNumber(0, &serial), DAVLUX_STATUS_OK);
    const uint8_t data[] = {0x00, 0x0A, 0xBC, 0xFF};
    EXPECT_EQ(Library.GenericVendorWrite(0, EepromRequest, 7680, 0, sizeof data, data), DAVLUX_STATUS_OK);
    // Rejected calls are logged as they came in.
    EXPECT_EQ(Library.GenericVendorWrite(0, 0x01, 65535, 7, 2, data), DAVLUX_STATUS_GEN_FAILURE);
    uint8_t buffer[16];
    uint32_t size = sizeof buffer;
    // The read logs 16, the size asked for, and none of the bytes it returns.
    EXPECT_EQ(Library.GenericVendorRead(0, EepromRequest, 8176, 0, &size, buffer), DAVLUX_STATUS_OK);
    EXPECT_EQ(Library.CloseDevice(0), DAVLUX_STATUS_OK);
    // Index 40 is past the slots and is refused, but it is logged all the same.
    EXPECT_EQ(Library.CloseDevice(40), DAVLUX_STATUS_INVALID_HANDLE);

    EXPECT_EQ(FileText(logPath), "earlier line\n"
                                 "ResolveDeviceIndex 4294967293\n"
                                 "GetDevices\n"
                                 "ResolveDeviceIndex 0\n"
                                 "ResolveDeviceIndex 4294967293\n"
                                 "QueryDeviceInfo 0\n"
                                 "GetDeviceSerialNumber 0\n"
                                 "GenericVendorWrite 0 162 7680 0 4 000ABCFF\n"
                                 "GenericVendorWrite 0 1 65535 7 2 000A\n"
                                 "GenericVendorRead 0 162 8176 0 16\n"
                                 "DAVLUX_CloseDevice 0\n"
                                 "DAVLUX_CloseDevice 40\n");
}
