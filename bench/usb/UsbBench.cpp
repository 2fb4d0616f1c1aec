// Times our USB library against a bare libusb loop making the same control transfers on the
// same emulated device, and prints the medians and their ratio (goal: at most 1.10).
// Usage: umockdev-wrapper bench_usb [runs]

#include "bench/support/Median.h"
#include "bench/usb/BareLibusbLoop.h"
#include "bench/usb/LibraryLoop.h"
#include "tests/usb/EmulatedUsbDevice.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>

namespace {

constexpr uint16_t VendorId = 0xc0de;
constexpr uint16_t ProductId = 0x0001;
// It is only printed as within goal or OVER GOAL and never changes the exit code.
constexpr double RatioGoal = 1.10;

double TimeMs(const std::function<bool()> &operation, bool &ok) {
    const auto start = std::chrono::steady_clock::now();
    // The operation runs even after an earlier failure, and ok, once false, stays false for every
    // later call.
    ok = operation() && ok;
    const auto stop = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(stop - start).count();
}

// The erase's four passes: random, zeros, ones, zeros; long enough for the bulk area.
std::vector<std::vector<uint8_t>> ErasePasses() {
    // A fixed seed gives both loops the same random bytes on every run.
    std::mt19937 random(20240607);
    // 7656 is the bulk region's length; the 512-byte user area writes only the first 512 bytes of
    // each pass.
    std::vector<uint8_t> randomPass(7656);
    for (uint8_t &byte : randomPass)
        byte = static_cast<uint8_t>(random());
    return {randomPass, std::vector<uint8_t>(7656, 0x00), std::vector<uint8_t>(7656, 0xFF),
            std::vector<uint8_t>(7656, 0x00)};
}

struct TFigures {
    std::vector<double> Library;
    std::vector<double> Bare;
};

void PrintFigure(const char *operation, const TFigures &figures) {
    const double library = Median(figures.Library);
    const double bare = Median(figures.Bare);
    // Above 1 the library is slower: 11 ms against 10 ms gives 1.10, still within goal.
    const double ratio = library / bare;
    std::printf("%-34s %10.3f ms %10.3f ms %8.3f   %s\n", operation, library, bare, ratio,
                ratio <= RatioGoal ? "within goal" : "OVER GOAL");
}

} // namespace

int main(int argc, char **argv) {
    // A non-numeric argument reads as 0 and is raised to 1.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    if (!TEmulatedUsbBus::InMockEnvironment()) {
        std::fprintf(stderr, "Run under umockdev-wrapper: umockdev-wrapper %s\n", argv[0]);
        // Exit code 2 marks the wrong environment; 1 marks failures.
        return 2;
    }
    // Set before the library is bound, with the same pair as VendorId and ProductId.
    setenv("DAVLUX_DEVICE_IDS", "c0de:0001", 1);
    TEmulatedUsbBus bus;
    TEmulatedUsbDevice &device = bus.AddDevice({VendorId, ProductId, "TARQO EEPROM Programmer", "0123456789ABCDEF"});

    TLibraryAccess library;
    std::string error;
    if (!library.Open(TVendorLibrary::FileName, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    TBareLibusbAccess bare(VendorId, ProductId);
    if (!bare.IsOpen()) {
        std::fprintf(stderr, "libusb could not open the emulated device\n");
        return 1;
    }

    const std::vector<std::vector<uint8_t>> passes = ErasePasses();
    std::vector<uint8_t> buffer;
    TFigures readFigures, eraseFigures;
    bool ok = true;
    auto measure = [&](TEepromAccess &access, std::vector<double> &reads, std::vector<double> &erases) {
        reads.push_back(TimeMs([&] { return FullRead(access, buffer); }, ok));
        erases.push_back(TimeMs([&] { return DefaultErase(access, passes, buffer); }, ok));
    };
    // One warm-up round each, then alternate which goes first so drift hits both alike.
    std::vector<double> warmUp;
    // Both warm-up rounds append to one vector that is then dropped.
    measure(library, warmUp, warmUp);
    measure(bare, warmUp, warmUp);
    for (int run = 0; run < runs; ++run) {
        // Even runs start with the library and odd runs with bare libusb, so 21 runs put the
        // library first 11 times.
        if (run % 2 == 0) {
            measure(library, readFigures.Library, eraseFigures.Library);
            measure(bare, readFigures.Bare, eraseFigures.Bare);
        } else {
            measure(bare, readFigures.Bare, eraseFigures.Bare);
            measure(library, readFigures.Library, eraseFigures.Library);
        }
    }
    // The batch's poll: one rescan cycle, in microseconds, against the 1 % budget of its
    // shortest poll interval (50 ms).
    std::vector<double> rescans;
    for (int run = 0; run < 20 * runs; ++run)
        rescans.push_back(TimeMs([&] { return library.Rescan(); }, ok) * 1000);
    const std::vector<uint8_t> eeprom = device.Eeprom();
    // Bytes 8 up to 7664 and 7680 to the end are the two erased regions, {8, 7656} and {7680,
    // 512}; the erase never writes the bytes outside them.
    const bool erased = std::all_of(eeprom.begin() + 8, eeprom.begin() + 7664, [](uint8_t b) { return b == 0; }) &&
                        std::all_of(eeprom.begin() + 7680, eeprom.end(), [](uint8_t b) { return b == 0; });

    std::printf("USB library against a bare libusb loop, emulated device, median of %d runs\n", runs);
    std::printf("%-34s %13s %13s %8s\n", "operation", "library", "bare libusb", "ratio");
    PrintFigure("full read (8192 bytes)", readFigures);
    PrintFigure("default erase (bulk + user area)", eraseFigures);
    std::printf("%-34s %10.1f us   (%.2f %% of one core at one rescan per 50 ms)\n", "rescan cycle (library)",
                Median(rescans), Median(rescans) / 500);
    std::printf("goal: ratio at most %.2f; transfers %s; erased areas %s\n", RatioGoal, ok ? "all succeeded" : "FAILED",
                erased ? "hold zeros" : "DO NOT hold zeros");
    // Success needs every transfer and rescan to have worked and both regions to hold zeros.
    return ok && erased ? 0 : 1;
}
