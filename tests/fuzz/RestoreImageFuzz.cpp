// The restore file checks, on a file of any size and contents: it is an image exactly when it
// holds EEPROMSize bytes, which are then the file's; any other file is refused with a reason
// that names it. An image's serial region is this unit's exactly when it holds the device's
// bytes; the refusal otherwise names both serial texts, read as the device reports its serial
// number. The input's first byte picks which of the device's serial bytes differ from the
// image's; the rest is the file.

#include "cli/RestoreImage.h"
#include "eeprom/EepromMap.h"
#include "tests/fuzz/FuzzCheck.h"
#include "text/DisplayText.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string &ImagePath() {
    static const std::string &path = *new std::string([] {
        const char *base = std::getenv("TMPDIR");
        if (base == nullptr || *base == '\0')
            base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/vorlix-fuzz-restore-XXXXXX";
        const int fd = mkstemp(pattern.data());
        FUZZ_CHECK(fd >= 0);
        close(fd);
        std::atexit([] { unlink(ImagePath().c_str()); });
        return pattern;
    }());
    return path;
}

std::string SerialText(const std::vector<uint8_t> &image) {
    uint64_t serial = 0;
    for (unsigned i = 0; i < 8; ++i)
        serial |= static_cast<uint64_t>(image[SerialRegion.Address + i]) << (8 * i);
    return SerialToText(serial);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t differing = data[0];
    const std::vector<uint8_t> contents(data + 1, data + size);
    {
        std::ofstream file(ImagePath(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char *>(contents.data()), static_cast<std::streamsize>(contents.size()));
        FUZZ_CHECK(file.good());
    }

    const TRestoreImage image = ReadRestoreImage(ImagePath());
    FUZZ_CHECK(image.Usable == (contents.size() == EEPROMSize));
    FUZZ_CHECK(ImageSizeProblem(ImagePath(), contents.size()).empty() == image.Usable);
    if (!image.Usable) {
        FUZZ_CHECK(image.Problem.find(ImagePath()) != std::string::npos && image.Bytes.empty());
        return 0;
    }
    FUZZ_CHECK(image.Problem.empty() && image.Bytes == contents);
    FUZZ_CHECK(RegionSerialText(image.Bytes) == SerialText(image.Bytes));

    // Each set bit of the first byte changes one byte of the serial region, spread over all 16.
    std::vector<uint8_t> device = image.Bytes;
    for (unsigned bit = 0; bit < 8; ++bit)
        if ((differing >> bit & 1) != 0)
            device[SerialRegion.Address + 2 * bit + (differing & 1)] ^= 0x5A;
    const std::string problem = OtherUnitProblem(image.Bytes, device);
    FUZZ_CHECK(problem.empty() == (device == image.Bytes));
    if (!problem.empty())
        FUZZ_CHECK(problem.find(SerialText(image.Bytes)) != std::string::npos &&
                   problem.find(SerialText(device)) != std::string::npos);
    return 0;
}
