// How the batch (`vorlix-cli erase --repeat`) waits, on the simulated device:
//   - the cost of one rescan cycle (close every slot, GetDevices, ResolveDeviceIndex) in-process;
//   - the latencies: units of VORLIX_SIM_SEQUENCE plugged in and pulled out at set times
//     (VORLIX_SIM_SEQUENCE_TIMES), from the plug-in to the erase's start (the report's
//     start_time) and from the unplug to the program's "Waiting for the next device" line;
//     each from the later of the plug (or unplug) and the program's line saying it waits for it,
//     so that an erase slower than its unit's window (a loaded machine) counts only its wait;
//   - the CPU the program uses while it waits with no device: its user and system time
//     (wait4) over a long wait, less that of the same program not waiting.
// Goals: each latency at most 100 ms, the waiting at most 1 % of one core.
// Usage: bench_batch [units]

#include "bench/support/Median.h"
#include "device/VendorLibrary.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double LatencyGoalMs = 100;
constexpr double CpuGoalPercent = 1;

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The report's "2026-12-17T13:14:45.123Z" as milliseconds since the epoch.
int64_t IsoMs(const std::string &text) {
    std::tm parts{};
    int milliseconds = 0;
    std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d.%dZ", &parts.tm_year, &parts.tm_mon, &parts.tm_mday, &parts.tm_hour,
                &parts.tm_min, &parts.tm_sec, &milliseconds);
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    return static_cast<int64_t>(timegm(&parts)) * 1000 + milliseconds;
}

double RescanCostUs() {
    TVendorLibrary library;
    std::string error;
    if (!library.Bind(TVendorLibrary::FileName, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    constexpr int Cycles = 5000;
    const auto start = std::chrono::steady_clock::now();
    for (int cycle = 0; cycle < Cycles; ++cycle) {
        for (uint32_t slot = 0; slot < 32; ++slot)
            library.CloseDevice(slot);
        library.GetDevices();
        library.ResolveDeviceIndex(DAVLUX_ONLY_DEVICE);
    }
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / Cycles;
}

struct TChild {
    pid_t Pid = -1;
    int Err = -1;
};

TChild Start(const std::vector<std::string> &arguments, bool readStderr) {
    int fds[2] = {-1, -1};
    if (readStderr && pipe(fds) != 0)
        std::exit(1);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(readStderr ? fds[1] : null, STDERR_FILENO);
        std::vector<char *> argv{const_cast<char *>(VORLIX_CLI)};
        for (const std::string &argument : arguments)
            argv.push_back(const_cast<char *>(argument.c_str()));
        argv.push_back(nullptr);
        execv(VORLIX_CLI, argv.data());
        _exit(127);
    }
    if (readStderr)
        close(fds[1]);
    return {pid, fds[0]};
}

// The child's CPU time (user + system) in seconds, once it ended.
double Finish(const TChild &child) {
    int status = 0;
    rusage usage{};
    wait4(child.Pid, &status, 0, &usage);
    const auto seconds = [](const timeval &time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void PrintLatencies(const char *what, std::vector<double> latencies) {
    if (latencies.empty()) {
        std::printf("%-36s none measured   OVER GOAL\n", what);
        return;
    }
    std::sort(latencies.begin(), latencies.end());
    const double worst = latencies.back();
    std::printf("%-36s median %6.1f ms  max %6.1f ms   %s\n", what, Median(latencies), worst,
                worst <= LatencyGoalMs ? "within goal" : "OVER GOAL");
}

bool Latencies(int units, const fs::path &folder) {
    // Unit i is plugged in at a random point of a 2-second slot and pulled out 1 s later,
    // well after its erase ended, so that both waits start at every phase of the poll.
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> offset(0, 400);
    const int64_t start = NowMs() + 500;
    std::vector<std::pair<int64_t, int64_t>> windows;
    std::string sequence;
    std::string times;
    std::vector<std::string> serials;
    for (int unit = 0; unit < units; ++unit) {
        const int64_t plugged = start + unit * 2000 + offset(random);
        windows.emplace_back(plugged, plugged + 1000);
        char serial[17];
        std::snprintf(serial, sizeof serial, "%016X", 0x10000 + unit);
        serials.emplace_back(serial);
        sequence += (unit ? "," : "") + std::string(serial);
        times += (unit ? "," : "") + std::to_string(plugged) + "-" + std::to_string(plugged + 1000);
    }
    setenv("VORLIX_SIM_SEQUENCE", sequence.c_str(), 1);
    setenv("VORLIX_SIM_SEQUENCE_TIMES", times.c_str(), 1);
    const fs::path reports = folder / "reports";
    fs::create_directories(reports);
    const TChild child =
        Start({"erase", "--repeat", "--wait", "3", "--no-syslog", "--report", reports.string() + "/"}, true);
    // Each "Waiting for ... device" line and each "Unplug the device." line, with the time it
    // was read.
    std::vector<int64_t> waitLines;
    std::vector<int64_t> unplugLines;
    std::string pending;
    char buffer[4096];
    for (ssize_t length; (length = read(child.Err, buffer, sizeof buffer)) > 0;) {
        const int64_t now = NowMs();
        pending.append(buffer, static_cast<std::size_t>(length));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            if (pending.compare(0, 12, "Waiting for ") == 0)
                waitLines.push_back(now);
            else if (pending.compare(0, 18, "Unplug the device.") == 0)
                unplugLines.push_back(now);
    }
    close(child.Err);
    Finish(child);
    unsetenv("VORLIX_SIM_SEQUENCE");
    unsetenv("VORLIX_SIM_SEQUENCE_TIMES");

    std::map<std::string, int64_t> starts; // serial text (no dashes) -> the erase's start
    for (const auto &entry : fs::directory_iterator(reports)) {
        std::ifstream file(entry.path());
        const nlohmann::json report = nlohmann::json::parse(file, nullptr, false);
        if (report.is_object() && report.value("result", "") == "erased") {
            std::string serial = report.value("serial_text_before", "");
            serial.erase(std::remove(serial.begin(), serial.end(), '-'), serial.end());
            starts[serial] = IsoMs(report.value("start_time", ""));
        }
    }
    std::vector<double> plugIn;
    std::vector<double> unplug;
    // Line i of each kind is unit i's: one wait for each unit, one unplug prompt after each.
    for (int unit = 0; unit < units; ++unit) {
        const auto found = starts.find(serials[unit]);
        if (found == starts.end() || static_cast<std::size_t>(unit) >= waitLines.size())
            continue;
        plugIn.push_back(static_cast<double>(found->second - std::max(windows[unit].first, waitLines[unit])));
        const std::size_t next = static_cast<std::size_t>(unit) + 1;
        if (next < static_cast<std::size_t>(units) && next < waitLines.size() &&
            unit < static_cast<int>(unplugLines.size()))
            unplug.push_back(static_cast<double>(waitLines[next] - std::max(windows[unit].second, unplugLines[unit])));
    }
    std::printf("%d units, %zu erased\n", units, plugIn.size());
    PrintLatencies("plug-in to the erase's start", plugIn);
    PrintLatencies("unplug to \"Waiting for the next\"", unplug);
    return static_cast<int>(plugIn.size()) == units && static_cast<int>(unplug.size()) == units - 1;
}

void WaitingCpu() {
    // No device at all: the batch waits for its first unit until its wait is over.
    setenv("VORLIX_SIM_DEVICES", "0", 1);
    constexpr double WaitSeconds = 10;
    const double baseline = Finish(Start({"erase", "--repeat", "--wait", "0", "--no-syslog"}, false));
    const double waiting =
        Finish(Start({"erase", "--repeat", "--wait", std::to_string(WaitSeconds), "--no-syslog"}, false));
    unsetenv("VORLIX_SIM_DEVICES");
    const double percent = (waiting - baseline) / WaitSeconds * 100;
    std::printf("CPU while waiting %.0f s for a device       %6.3f %% of one core (%.1f ms; start-up %.1f ms)   %s\n",
                WaitSeconds, percent, (waiting - baseline) * 1000, baseline * 1000,
                percent <= CpuGoalPercent ? "within goal" : "OVER GOAL");
}

} // namespace

int main(int argc, char **argv) {
    const int units = argc > 1 ? std::max(2, std::atoi(argv[1])) : 12;
    for (const char *name : {"VORLIX_SIM_SEQUENCE", "VORLIX_SIM_SEQUENCE_TIMES", "VORLIX_SIM_DEVICES",
                             "VORLIX_SIM_CALL_LOG", "VORLIX_SIM_IMAGE"})
        unsetenv(name);
    const fs::path folder = fs::temp_directory_path() / ("bench-batch-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::printf("batch waiting on the simulated device (goals: %.0f ms, %.0f %% of one core)\n", LatencyGoalMs,
                CpuGoalPercent);
    std::printf("%-36s %8.2f us\n", "one rescan cycle, in-process", RescanCostUs());
    const bool complete = Latencies(units, folder);
    WaitingCpu();
    fs::remove_all(folder);
    return complete ? 0 : 1;
}
