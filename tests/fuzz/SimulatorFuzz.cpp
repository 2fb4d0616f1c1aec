// The simulated device's settings and its image file, followed by the vendor calls a program
// makes and some it must refuse. The input is lines "VORLIX_SIM_NAME=VALUE" up to the first
// empty line; what follows it, when there is one, is the image file, any size and contents.
//
// Checked: every number setting takes exactly the value its text gives, or keeps its default;
// the device then serves what its image file held, keeps what was written (but a protected
// range), refuses requests outside the EEPROM, leaves in the image file exactly what it serves,
// and its call log has one line per call.
//
// Every file lives in a private folder: the target owns VORLIX_SIM_IMAGE and VORLIX_SIM_CALL_LOG,
// and the image names of VORLIX_SIM_SEQUENCE are put into that folder. VORLIX_SIM_PAGE_WRITE_US
// is parsed and checked but not applied to the calls, as it makes writes sleep for up to
// seconds.

#include "device/davlux.h"
#include "device/sim/DefaultImage.h"
#include "device/sim/SimSettings.h"
#include "device/sim/VorlixSim.h"
#include "device/ThreadLastError.h"
#include "tests/fuzz/FuzzCheck.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr uint8_t EepromRequest = 0xA2;
constexpr const char *Prefix = "VORLIX_SIM_";

void EmptyFolder();

const std::string &Folder() {
    // Never destroyed: the exit handler below still needs it.
    static const std::string &folder = *new std::string([] {
        // In memory where the system has a tmpfs: every input writes its image file anew.
        const char *base = std::getenv("TMPDIR");
        if (base == nullptr || *base == '\0')
            base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/vorlix-fuzz-XXXXXX";
        FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
        std::atexit([] {
            EmptyFolder();
            rmdir(Folder().c_str());
        });
        return pattern;
    }());
    return folder;
}

std::string InFolder(const std::string &name) {
    std::string safe = name;
    std::replace(safe.begin(), safe.end(), '/', '_');
    return Folder() + "/" + safe;
}

void EmptyFolder() {
    DIR *folder = opendir(Folder().c_str());
    FUZZ_CHECK(folder != nullptr);
    while (const dirent *entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            unlink((Folder() + "/" + name).c_str());
    }
    closedir(folder);
}

std::vector<uint8_t> FileBytes(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// "SERIAL=IMAGE,...": each image name moved into the private folder.
std::string SequenceInFolder(const std::string &value) {
    std::string result;
    for (size_t start = 0; start <= value.size();) {
        const size_t comma = std::min(value.find(',', start), value.size());
        std::string item = value.substr(start, comma - start);
        const size_t equals = item.find('=');
        if (equals != std::string::npos && equals + 1 < item.size())
            item = item.substr(0, equals + 1) + InFolder(item.substr(equals + 1));
        result += (start == 0 ? "" : ",") + item;
        start = comma + 1;
    }
    return result;
}

struct TInput {
    std::vector<std::pair<std::string, std::string>> Settings;
    std::optional<std::vector<uint8_t>> Image;
};

TInput ParseInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    const size_t blank = text.find("\n\n");
    TInput input;
    if (blank != std::string::npos)
        input.Image = std::vector<uint8_t>(data + blank + 2, data + size);
    const std::string lines = text.substr(0, blank);
    for (size_t start = 0; start < lines.size();) {
        const size_t end = std::min(lines.find('\n', start), lines.size());
        const std::string line = lines.substr(start, end - start);
        start = end + 1;
        const size_t equals = line.find('=');
        if (equals == std::string::npos || line.compare(0, 11, Prefix) != 0 || line.find('\0') != std::string::npos)
            continue;
        const std::string name = line.substr(0, equals);
        if (!std::all_of(name.begin(), name.end(), [](char c) { return std::isupper(c) || c == '_'; }))
            continue;
        std::string value = line.substr(equals + 1);
        if (name == "VORLIX_SIM_IMAGE")
            continue;
        if (name == "VORLIX_SIM_CALL_LOG")
            value = InFolder("calls.log");
        else if (name == "VORLIX_SIM_SEQUENCE")
            value = SequenceInFolder(value);
        input.Settings.emplace_back(name, value);
    }
    if (input.Image)
        input.Settings.emplace_back("VORLIX_SIM_IMAGE", InFolder("image.bin"));
    return input;
}

// The value an environment variable ends up with: the last of its lines.
const std::string *Setting(const TInput &input, const std::string &name) {
    const std::string *found = nullptr;
    for (const auto &[key, value] : input.Settings)
        if (key == name)
            found = &value;
    return found != nullptr && !found->empty() ? found : nullptr;
}

bool AllOf(const std::string &text, int (*isDigit)(int)) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [isDigit](char c) { return isDigit(static_cast<unsigned char>(c)) != 0; });
}

// Decimal digits, or hex digits after "0x", and at most max; nothing else.
std::optional<uint64_t> Number(const std::string &text, uint64_t max) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    if (!AllOf(digits, hex ? isxdigit : isdigit))
        return std::nullopt;
    errno = 0;
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
    if (errno == ERANGE || value > max)
        return std::nullopt;
    return value;
}

// Hex digits after an optional "0x", at most maxDigits of them.
std::optional<uint64_t> Hex(const std::string &text, size_t maxDigits) {
    const bool prefix = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = prefix ? text.substr(2) : text;
    if (digits.size() > maxDigits || !AllOf(digits, isxdigit))
        return std::nullopt;
    return std::strtoull(digits.c_str(), nullptr, 16);
}

template <typename T>
void CheckNumber(const TInput &input, const char *name, uint64_t max, T got, bool has, T fallback) {
    const std::string *text = Setting(input, name);
    const std::optional<uint64_t> expected = text != nullptr ? Number(*text, max) : std::nullopt;
    FUZZ_CHECK(has == expected.has_value());
    FUZZ_CHECK(static_cast<uint64_t>(got) == (expected ? *expected : static_cast<uint64_t>(fallback)));
}

void CheckSettings(const TInput &input, const TSimSettings &settings) {
    const TSimSettings defaults;
    const std::string *devices = Setting(input, "VORLIX_SIM_DEVICES");
    const auto deviceCount = devices != nullptr ? Number(*devices, UINT32_MAX - 1) : std::nullopt;
    CheckNumber(input, "VORLIX_SIM_DEVICES", UINT32_MAX - 1, settings.Devices, deviceCount.has_value(),
                defaults.Devices);
    const std::string *after = Setting(input, "VORLIX_SIM_DEVICES_AFTER_RESCAN");
    CheckNumber(input, "VORLIX_SIM_DEVICES_AFTER_RESCAN", UINT32_MAX - 1, settings.DevicesAfterRescan,
                after != nullptr && Number(*after, UINT32_MAX - 1).has_value(), settings.Devices);
    CheckNumber(input, "VORLIX_SIM_DETECT_ERROR", std::numeric_limits<int>::max(), settings.DetectErrno,
                settings.HasDetectError, defaults.DetectErrno);
    CheckNumber(input, "VORLIX_SIM_NAME_SIZE", UINT32_MAX, settings.NameSize, settings.HasNameSize, defaults.NameSize);
    const std::string *query = Setting(input, "VORLIX_SIM_QUERY_STATUS");
    CheckNumber(input, "VORLIX_SIM_QUERY_STATUS", UINT32_MAX, settings.QueryStatus,
                query != nullptr && Number(*query, UINT32_MAX).has_value(), defaults.QueryStatus);
    const std::string *read = Setting(input, "VORLIX_SIM_READ_STATUS");
    CheckNumber(input, "VORLIX_SIM_READ_STATUS", UINT32_MAX, settings.ReadStatus,
                read != nullptr && Number(*read, UINT32_MAX).has_value(), defaults.ReadStatus);
    const std::string *write = Setting(input, "VORLIX_SIM_WRITE_STATUS");
    CheckNumber(input, "VORLIX_SIM_WRITE_STATUS", UINT32_MAX, settings.WriteStatus,
                write != nullptr && Number(*write, UINT32_MAX).has_value(), defaults.WriteStatus);
    CheckNumber(input, "VORLIX_SIM_READ_LIMIT", UINT32_MAX, settings.ReadLimit, settings.HasReadLimit,
                defaults.ReadLimit);
    CheckNumber(input, "VORLIX_SIM_UNPLUG_AFTER_WRITES", UINT64_MAX, settings.UnplugAfterWrites,
                settings.HasUnplugAfterWrites, defaults.UnplugAfterWrites);
    const std::string *page = Setting(input, "VORLIX_SIM_PAGE_WRITE_US");
    CheckNumber(input, "VORLIX_SIM_PAGE_WRITE_US", 10'000'000, settings.PageWriteMicroseconds,
                page != nullptr && Number(*page, 10'000'000).has_value(), defaults.PageWriteMicroseconds);

    const std::string *mode = Setting(input, "VORLIX_SIM_MODE");
    const auto modeValue = mode != nullptr ? Hex(*mode, 2) : std::nullopt;
    FUZZ_CHECK(settings.Mode == (modeValue ? *modeValue : defaults.Mode));
    const std::string *serial = Setting(input, "VORLIX_SIM_SERIAL");
    const auto serialValue = serial != nullptr ? Hex(*serial, 16) : std::nullopt;
    FUZZ_CHECK(settings.Serial == (serialValue ? *serialValue : defaults.Serial));

    const std::string *product = Setting(input, "VORLIX_SIM_PRODUCT");
    FUZZ_CHECK(settings.Product == (product != nullptr ? *product : defaults.Product));

    // "FIRST-LAST", split at the first dash.
    const std::string *protect = Setting(input, "VORLIX_SIM_PROTECT");
    const size_t dash = protect != nullptr ? protect->find('-') : std::string::npos;
    const auto first = dash != std::string::npos ? Number(protect->substr(0, dash), UINT32_MAX) : std::nullopt;
    const auto last = dash != std::string::npos ? Number(protect->substr(dash + 1), UINT32_MAX) : std::nullopt;
    const bool protects = first && last && *first <= *last;
    FUZZ_CHECK(settings.HasProtect == protects);
    if (protects)
        FUZZ_CHECK(settings.ProtectFirst == *first && settings.ProtectLast == *last);

    // "N,FIRST-LAST,...": all of it, or none when one item is not a number from 1 or a range of them.
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    if (const std::string *reads = Setting(input, "VORLIX_SIM_FAILING_READS")) {
        for (size_t start = 0; start <= reads->size();) {
            const size_t comma = std::min(reads->find(',', start), reads->size());
            const std::string item = reads->substr(start, comma - start);
            start = comma + 1;
            const size_t itemDash = item.find('-');
            const auto low = Number(item.substr(0, itemDash), UINT64_MAX);
            const auto high = Number(itemDash == std::string::npos ? item : item.substr(itemDash + 1), UINT64_MAX);
            if (!low || !high || *low == 0 || *low > *high) {
                ranges.clear();
                break;
            }
            ranges.emplace_back(*low, *high);
        }
    }
    FUZZ_CHECK(settings.FailingReads == ranges);
    for (const TSimSequenceDevice &device : settings.Sequence)
        FUZZ_CHECK(device.ImagePath.empty() || device.ImagePath.compare(0, Folder().size(), Folder()) == 0);
}

// The device as the target saw it, with the calls it made.
struct TDevice {
    uint32_t Index = DAVLUX_NO_DEVICE;
    const TSimSettings &Settings;
    std::vector<uint8_t> Bytes; // what it must serve
    uint64_t Calls = 0;

    bool Protected(uint32_t address) const {
        return Settings.HasProtect && Settings.ProtectFirst <= address && address <= Settings.ProtectLast;
    }

    uint32_t Resolve() {
        ++Calls;
        Index = ResolveDeviceIndex(DAVLUX_ONLY_DEVICE);
        const uint32_t error = ThreadLastErrorCode();
        // Only a configured detection error of 0 fails with no reason.
        if (Index == DAVLUX_NO_DEVICE)
            FUZZ_CHECK(error != 0 || (Settings.HasDetectError && Settings.DetectErrno == 0));
        else
            FUZZ_CHECK(Index < DAVLUX_DEVICE_SLOTS);
        return error;
    }

    // A read into a buffer of exactly the size asked, so that a byte past it is caught.
    uint32_t Read(uint8_t request, uint16_t address, uint16_t indexField, uint32_t asked) {
        ++Calls;
        auto buffer = std::make_unique<uint8_t[]>(asked);
        uint32_t size = asked;
        const uint32_t status = GenericVendorRead(Index, request, address, indexField, &size, buffer.get());
        const bool inRange =
            request == EepromRequest && indexField == 0 && asked > 0 && address + asked <= SimEepromSize;
        if (!inRange)
            FUZZ_CHECK(status != 0);
        if (status != 0) {
            FUZZ_CHECK(size == asked);
            return status;
        }
        FUZZ_CHECK(size == (Settings.HasReadLimit ? std::min(asked, Settings.ReadLimit) : asked));
        FUZZ_CHECK(std::equal(buffer.get(), buffer.get() + size, Bytes.begin() + address));
        return status;
    }

    uint32_t Write(uint8_t request, uint16_t address, uint16_t indexField, const std::vector<uint8_t> &data) {
        ++Calls;
        const auto size = static_cast<uint32_t>(data.size());
        auto buffer = std::make_unique<uint8_t[]>(size);
        std::copy(data.begin(), data.end(), buffer.get());
        const uint32_t status = GenericVendorWrite(Index, request, address, indexField, size, buffer.get());
        const bool inRange = request == EepromRequest && indexField == 0 && size > 0 && address + size <= SimEepromSize;
        if (!inRange)
            FUZZ_CHECK(status != 0);
        if (status == 0)
            for (uint32_t i = 0; i < size; ++i)
                if (!Protected(address + i))
                    Bytes[address + i] = data[i];
        return status;
    }
};

void RunCalls(const TInput &input, const TSimSettings &settings) {
    TDevice device{DAVLUX_NO_DEVICE, settings, {}, 0};
    device.Resolve();
    if (device.Index == DAVLUX_NO_DEVICE) {
        // The program's retry: a rescan, then detection once more.
        ++device.Calls;
        GetDevices();
        device.Resolve();
    }
    // The image file backs the first device, unless a sequence names its own.
    const std::string &imagePath = settings.Sequence.empty() ? settings.ImagePath : settings.Sequence[0].ImagePath;
    const bool fileBacked = device.Index == 0 && !imagePath.empty();
    if (device.Index != DAVLUX_NO_DEVICE) {
        // A file of any other size is no image. A device without one starts from the image
        // of a fresh device with the configured mode byte and serial number.
        if (fileBacked && settings.Sequence.empty() && input.Image)
            FUZZ_CHECK(*input.Image == FileBytes(imagePath) && input.Image->size() == SimEepromSize);
        device.Bytes = fileBacked
                           ? FileBytes(imagePath)
                           : BuildDefaultImage(settings.Mode, settings.Sequence.empty() ? settings.Serial
                                                                                        : settings.Sequence[0].Serial);
        FUZZ_CHECK(device.Bytes.size() == SimEepromSize);

        // The name in buffers of the program's size, of a few bytes and of none.
        for (uint32_t capacity : {260u, 5u, 0u}) {
            ++device.Calls;
            auto name = std::make_unique<char[]>(capacity);
            uint32_t nameSize = capacity;
            if (QueryDeviceInfo(device.Index, nullptr, &nameSize, name.get(), nullptr, nullptr) == 0)
                FUZZ_CHECK(nameSize <= capacity);
        }

        device.Read(EepromRequest, 0, 0, SimEepromSize);

        ++device.Calls;
        uint64_t serial = 0;
        if (GetDeviceSerialNumber(device.Index, &serial) == 0) {
            uint64_t stored = 0;
            for (unsigned i = 0; i < 8; ++i)
                stored |= static_cast<uint64_t>(device.Bytes[SimSerialAddress + i]) << (8 * i);
            FUZZ_CHECK(serial == stored);
        }

        // An erase pass over the bulk area, the mode byte, the last byte, then what must be refused.
        device.Write(EepromRequest, 8, 0, std::vector<uint8_t>(7656, 0x55));
        device.Write(EepromRequest, 0, 0, {0xC0});
        device.Write(EepromRequest, SimEepromSize - 1, 0, {0xAA});
        device.Write(EepromRequest, SimEepromSize - 2, 0, {1, 2, 3, 4});
        device.Write(EepromRequest, 100, 0, std::vector<uint8_t>(SimEepromSize, 0x11));
        device.Write(EepromRequest, 0, 0, {});
        device.Write(0xA3, 0, 0, {0});
        device.Write(EepromRequest, 0, 1, {0});

        device.Read(EepromRequest, 0, 0, 1);
        device.Read(EepromRequest, 8000, 0, 500);
        device.Read(EepromRequest, 0, 0, 0);
        device.Read(0x00, 0, 0, 1);
        device.Read(EepromRequest, 0, 0, SimEepromSize);

        ++device.Calls;
        FUZZ_CHECK(DAVLUX_CloseDevice(device.Index) == 0);
        if (fileBacked)
            FUZZ_CHECK(device.Bytes == FileBytes(imagePath));

        // Opened again, the device reads its image file afresh.
        device.Resolve();
        if (device.Index != DAVLUX_NO_DEVICE)
            device.Read(EepromRequest, 0, 0, SimEepromSize);
    }
    // One line per call, each ending in a newline.
    if (!settings.CallLogPath.empty()) {
        const std::vector<uint8_t> log = FileBytes(settings.CallLogPath);
        FUZZ_CHECK(static_cast<uint64_t>(std::count(log.begin(), log.end(), '\n')) == device.Calls);
        FUZZ_CHECK(log.empty() || log.back() == '\n');
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const TInput input = ParseInput(data, size);
    if (input.Image) {
        std::ofstream image(InFolder("image.bin"), std::ios::binary);
        image.write(reinterpret_cast<const char *>(input.Image->data()),
                    static_cast<std::streamsize>(input.Image->size()));
        FUZZ_CHECK(image.good());
    }
    for (const auto &[name, value] : input.Settings)
        setenv(name.c_str(), value.c_str(), 1);

    const TSimSettings settings = LoadSimSettings();
    CheckSettings(input, settings);

    unsetenv("VORLIX_SIM_PAGE_WRITE_US");
    VorlixSim_Reload();
    RunCalls(input, settings);

    // Nothing carries over to the next input: no setting, no open file, no file.
    for (const auto &[name, value] : input.Settings)
        unsetenv(name.c_str());
    VorlixSim_Reload();
    EmptyFolder();
    return 0;
}
