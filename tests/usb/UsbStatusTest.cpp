// How libusb's errors become statuses and errno values, and the transfer time allowed.

#include "device/davlux.h"
#include "device/usb/UsbStatus.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <libusb.h>

namespace {

// Each row gives a libusb error code, the status a transfer must return for it, and the errno an
// open must set for it.
struct TErrorCase {
    int LibusbError;
    uint32_t Status;
    int Errno;
};

// The libusb error name identifies each case in the test output.
void PrintTo(const TErrorCase &testCase, std::ostream *stream) { *stream << libusb_error_name(testCase.LibusbError); }

class TUsbErrorTest : public ::testing::TestWithParam<TErrorCase> {};

TEST_P(TUsbErrorTest, MapsToTheCodesTheReadmeLists) {
    EXPECT_EQ(TransferStatus(GetParam().LibusbError), GetParam().Status);
    EXPECT_EQ(OpenErrno(GetParam().LibusbError), GetParam().Errno);
}

// NO_DEVICE and NOT_FOUND both mean disconnected. Errors that arise only in transfers, such as
// timeout, pipe, overflow and invalid parameter, map to EIO on open.
INSTANTIATE_TEST_SUITE_P(Errors, TUsbErrorTest,
                         ::testing::Values(TErrorCase{LIBUSB_ERROR_NO_DEVICE, DAVLUX_STATUS_NOT_CONNECTED, ENODEV},
                                           TErrorCase{LIBUSB_ERROR_NOT_FOUND, DAVLUX_STATUS_NOT_CONNECTED, ENODEV},
                                           TErrorCase{LIBUSB_ERROR_TIMEOUT, DAVLUX_STATUS_TIMEOUT, EIO},
                                           TErrorCase{LIBUSB_ERROR_PIPE, DAVLUX_STATUS_GEN_FAILURE, EIO},
                                           TErrorCase{LIBUSB_ERROR_IO, DAVLUX_STATUS_GEN_FAILURE, EIO},
                                           TErrorCase{LIBUSB_ERROR_OVERFLOW, DAVLUX_STATUS_READ_FAULT, EIO},
                                           TErrorCase{LIBUSB_ERROR_INVALID_PARAM, DAVLUX_STATUS_INVALID_PARAMETER, EIO},
                                           TErrorCase{LIBUSB_ERROR_ACCESS, DAVLUX_STATUS_GEN_FAILURE, EACCES},
                                           TErrorCase{LIBUSB_ERROR_BUSY, DAVLUX_STATUS_GEN_FAILURE, EBUSY},
                                           TErrorCase{LIBUSB_ERROR_NO_MEM, DAVLUX_STATUS_GEN_FAILURE, ENOMEM},
                                           TErrorCase{LIBUSB_ERROR_NOT_SUPPORTED, DAVLUX_STATUS_GEN_FAILURE, ENOSYS},
                                           TErrorCase{LIBUSB_ERROR_OTHER, DAVLUX_STATUS_GEN_FAILURE, EIO}));

TEST(TransferTimeoutTest, AllowsForEepromPageWrites) {
    // A slow EEPROM: 8-byte pages, 5 ms each, written before the device answers.
    for (uint32_t bytes : {1u, 8u, 512u, 3560u, MaxTransferBytes}) {
        // The write time counts whole 8-byte pages at 5 ms each: 1 byte needs 5 ms, so at least
        // 1005 ms in all; 512 bytes are 64 pages, 320 ms, so at least 1320 ms; 3560 bytes are 445
        // pages, 2225 ms.
        const unsigned writeTimeMs = (bytes + 7) / 8 * 5;
        EXPECT_GE(TransferTimeoutMs(bytes), 1000 + writeTimeMs) << bytes;
    }
    // The allowance must grow with the size, not merely meet the floor at both ends.
    EXPECT_GT(TransferTimeoutMs(MaxTransferBytes), TransferTimeoutMs(1));
}

} // namespace
