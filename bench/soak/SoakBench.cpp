// Soak: open/erase/dump/close cycles in one process through the held-device core, as a long
// batch of erases runs them: the library bound once, then for each cycle the device detected
// and its identity read, the window's default erase (bulk and user area), the dump, and the
// device closed. 1000 cycles on the simulated device (with an image file) and, under
// umockdev-wrapper, 200 on the USB library with an emulated device. Prints resident memory and
// open descriptors at cycles 1, 10, 100 and the last, the time per cycle, and what grew from
// cycle 10 on (goal: nothing).
// Usage: bench_soak [simulator cycles [USB cycles]]
//        umockdev-wrapper bench_soak [simulator cycles [USB cycles]]

#include "bench/soak/ProcessFigures.h"
#include "bench/soak/SoakPanes.h"
#include "bench/support/Median.h"
#include "device/VendorLibrary.h"
#include "session/HeldDevice.h"
#include "tests/usb/EmulatedUsbDevice.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr std::size_t EepromSize = 8192;
constexpr std::size_t BulkFirst = 8, BulkEnd = 7664, UserFirst = 7680;

struct TCheckpoint {
    int Cycle;
    long ResidentKilobytes;
    long HeapKilobytes;
    std::size_t Descriptors;
    double MedianMs; // of the cycles since the previous checkpoint
};

// The dump line shows the erased regions as zeros.
bool DumpShowsErased(const std::string &line) {
    if (line.size() != 3 * EepromSize)
        return false;
    auto zeros = [&line](std::size_t first, std::size_t end) {
        for (std::size_t at = first; at < end; ++at)
            if (line.compare(3 * at, 3, "00 ") != 0)
                return false;
        return true;
    };
    return zeros(BulkFirst, BulkEnd) && zeros(UserFirst, EepromSize);
}

bool Cycle(const TVendorLibrary &library, std::string &error) {
    TSoakPanes panes;
    TDeviceData record;
    THeldDevice device(library, record);
    if (!OpenHeldDevice(
            panes, device,
            [](const TDetectionMessage &message) {
                std::fprintf(stderr, "%s\n", message.Text.c_str());
                return false;
            },
            false)) {
        error = "no device";
        return false;
    }
    if (device.Erase(panes) != TEraseOutcome::Completed) {
        error = "erase: " + panes.LastDeviceLine;
        return false;
    }
    device.Dump(panes);
    if (!DumpShowsErased(panes.LastDebugLine)) {
        error = "dump: " + panes.LastDebugLine.substr(0, 80);
        return false;
    }
    library.CloseDevice(record.DeviceIndex);
    return true;
}

// afterCycle runs outside the timed part, after each cycle.
bool Soak(const char *title, int cycles, const std::function<void()> &afterCycle) {
    TVendorLibrary library;
    std::string error;
    if (!library.Bind(TVendorLibrary::FileName, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    std::vector<TCheckpoint> checkpoints;
    // Room for every figure from the start, so that the bench's own records do not grow.
    std::vector<double> sinceCheckpoint, all;
    sinceCheckpoint.reserve(static_cast<std::size_t>(cycles));
    all.reserve(static_cast<std::size_t>(cycles));
    checkpoints.reserve(8);
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        const auto start = std::chrono::steady_clock::now();
        if (!Cycle(library, error)) {
            std::fprintf(stderr, "%s: cycle %d failed: %s\n", title, cycle, error.c_str());
            return false;
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        afterCycle();
        sinceCheckpoint.push_back(ms);
        all.push_back(ms);
        if (cycle == 1 || cycle == 10 || cycle == 100 || cycle == 1000 || cycle == cycles) {
            checkpoints.push_back(
                {cycle, ResidentKilobytes(), HeapInUseKilobytes(), OpenDescriptors(), Median(sinceCheckpoint)});
            sinceCheckpoint.clear();
        }
    }

    std::printf("%s (%s): %d cycles (open, erase bulk and user area, dump, close)\n", title, library.FilePath().c_str(),
                cycles);
    std::printf("%8s %12s %16s %12s %28s\n", "cycle", "resident kB", "heap in use kB", "descriptors",
                "ms per cycle (median since)");
    for (const TCheckpoint &point : checkpoints)
        std::printf("%8d %12ld %16ld %12zu %28.3f\n", point.Cycle, point.ResidentKilobytes, point.HeapKilobytes,
                    point.Descriptors, point.MedianMs);
    std::printf("median time per cycle: %.3f ms\n", Median(all));
    const auto tenth =
        std::find_if(checkpoints.begin(), checkpoints.end(), [](const TCheckpoint &p) { return p.Cycle == 10; });
    if (tenth != checkpoints.end() && tenth != checkpoints.end() - 1) {
        const TCheckpoint &last = checkpoints.back();
        const long memory = last.ResidentKilobytes - tenth->ResidentKilobytes;
        const long heap = last.HeapKilobytes - tenth->HeapKilobytes;
        const long descriptors = static_cast<long>(last.Descriptors) - static_cast<long>(tenth->Descriptors);
        const double perCycle = 1024.0 * static_cast<double>(heap) / (last.Cycle - 10);
        std::printf("from cycle 10 to %d: resident %+ld kB, heap in use %+ld kB (%+.1f bytes per cycle), descriptors "
                    "%+ld: %s\n\n",
                    last.Cycle, memory, heap, perCycle, descriptors,
                    memory <= 0 && heap <= 0 && descriptors <= 0 ? "no growth (goal met)" : "grew (goal: no growth)");
    }
    return true;
}

int Cycles(int argc, char **argv, int at, int fallback) {
    return argc > at ? std::max(1, std::atoi(argv[at])) : fallback;
}

// The USB library's cycles, in a process of its own: the loader takes the library by its bare
// name, and LD_LIBRARY_PATH (read when a process starts) puts the USB one first.
int SoakUsbLibrary(int cycles) {
    setenv("DAVLUX_DEVICE_IDS", "c0de:0001", 1);
    TEmulatedUsbBus bus;
    TEmulatedUsbDevice &device = bus.AddDevice({0xc0de, 0x0001, "TARQO EEPROM Programmer", "0123456789ABCDEF"});
    // The emulator records every transfer; that record is the test's, not the library's memory.
    return Soak("USB library, emulated device", cycles, [&device] { device.ForgetEepromTransfers(); }) ? 0 : 1;
}

int RunUsbProcess(const char *program, int cycles) {
    const std::string count = std::to_string(cycles);
    const pid_t child = fork();
    if (child == 0) {
        setenv("LD_LIBRARY_PATH", VORLIX_USB_LIBRARY_DIR, 1);
        execl("/proc/self/exe", program, "--usb", count.c_str(), static_cast<char *>(nullptr));
        std::perror("exec");
        _exit(1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc > 1 && std::string(argv[1]) == "--usb")
        return SoakUsbLibrary(Cycles(argc, argv, 2, 200));
    const int simulatorCycles = Cycles(argc, argv, 1, 1000);
    const int usbCycles = Cycles(argc, argv, 2, 200);

    // The simulated device keeps its EEPROM in an image file, opened and locked by each cycle.
    char folder[] = "/tmp/vorlix-soak-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string image = std::string(folder) + "/eeprom.bin";
    setenv("VORLIX_SIM_IMAGE", image.c_str(), 1);
    const bool simulated = Soak("simulated device", simulatorCycles, [] {});
    unlink(image.c_str());
    rmdir(folder);
    if (!simulated)
        return 1;

    if (!TEmulatedUsbBus::InMockEnvironment()) {
        std::printf("USB library: not run; run under umockdev-wrapper for it: umockdev-wrapper %s\n", argv[0]);
        return 0;
    }
    std::fflush(stdout);
    return RunUsbProcess(argv[0], usbCycles);
}
