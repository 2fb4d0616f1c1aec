// The image file when the file system refuses to take it all: a file-size limit makes a write
// past it fail, which only POSIX systems let a test set up.

#include "tests/sim/ImageFileFixture.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Runs check in a child process under a file-size limit of limitBytes (SIGXFSZ ignored, so a
// write past the limit fails with EFBIG instead of killing the child). The child's exit status
// is 0 when check returned an empty text; otherwise the text goes to stderr.
[[noreturn]] void RunUnderFileSizeLimit(rlim_t limitBytes, const std::function<std::string()> &check) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{limitBytes, limitBytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string failure = check();
    std::fputs(failure.c_str(), stderr);
    std::_Exit(failure.empty() ? 0 : 1);
}

void ExpectUnderFileSizeLimit(rlim_t limitBytes, const std::function<std::string()> &check) {
    EXPECT_EXIT(RunUnderFileSizeLimit(limitBytes, check), ::testing::ExitedWithCode(0), "");
}

} // namespace

TEST_F(ImageFileTest, FailedCreationLeavesNoFileBehind) {
    UseImage();
    ExpectUnderFileSizeLimit(4096, [this] {
        errno = 0;
        if (Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE) != DAVLUX_NO_DEVICE)
            return std::string("the device opened");
        if (ThreadLastErrorCode() != static_cast<uint32_t>(EFBIG))
            return "errno " + std::to_string(ThreadLastErrorCode());
        return std::string();
    });
    EXPECT_EQ(FolderEntries(std::filesystem::path(ImagePath()).parent_path().string()), std::set<std::string>{});

    // Without the limit the same creation makes the whole image.
    ASSERT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
    EXPECT_EQ(ReadFileBytes(ImagePath()).size(), EepromBytes);
    EXPECT_EQ(FolderEntries(std::filesystem::path(ImagePath()).parent_path().string()),
              std::set<std::string>{"eeprom.bin"});
}

TEST_F(ImageFileTest, WriteCutShortServesWhatTheFileHolds) {
    UseImage();
    ASSERT_EQ(Library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE), 0u);
    const std::vector<uint8_t> before = ReadFileBytes(ImagePath());
    // The file takes the bulk-area write up to the limit at 4096 and refuses the rest.
    ExpectUnderFileSizeLimit(4096, [this, &before] {
        const std::vector<uint8_t> zeros(7656, 0x00);
        const uint32_t status = WriteBytes(8, zeros);
        if (status != DAVLUX_STATUS_WRITE_FAULT)
            return "status " + std::to_string(status);
        std::vector<uint8_t> expected = before;
        std::fill(expected.begin() + 8, expected.begin() + 4096, uint8_t{0});
        if (ReadFileBytes(ImagePath()) != expected)
            return std::string("the file does not hold the part written");
        if (ReadEeprom() != expected)
            return std::string("the device serves other bytes than the file holds");
        return std::string();
    });
}
