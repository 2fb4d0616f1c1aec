// vorlix-cli's figures on the simulated device, each program run as a process of its own:
//   info: start to exit, against BareInfo.cpp, a program that makes the same library calls
//         (goal: at most 1.2 times), the two run in turn so that both meet the same load;
//   erase: the default erase's wall time against the device time the simulator models for the
//         writes it logged (goal: at most 1.05 times).
// Options: --runs=N (default 21), --page-us=N (modelled µs per 32-byte page, default 2000).

#include "bench/cli/Spawn.h"
#include "bench/support/Median.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

double SecondsToRun(const std::string &program, const std::vector<std::string> &arguments) {
    const auto start = std::chrono::steady_clock::now();
    const int status = RunToExit(program, arguments);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) {
        std::fprintf(stderr, "%s exited with %d\n", program.c_str(), status);
        std::exit(1);
    }
    return seconds;
}

// The device time of the logged writes: each 32-byte page a write touches takes pageUs.
double ModelledSecondsOfLog(const std::string &path, uint32_t pageUs) {
    constexpr uint64_t PageSize = 32;
    std::ifstream log(path);
    uint64_t pages = 0;
    for (std::string line; std::getline(log, line);) {
        std::istringstream fields(line);
        std::string entry;
        uint64_t index = 0, request = 0, address = 0, indexField = 0, size = 0;
        if (fields >> entry >> index >> request >> address >> indexField >> size && entry == "GenericVendorWrite" &&
            size > 0)
            pages += (address + size - 1) / PageSize - address / PageSize + 1;
    }
    return static_cast<double>(pages * pageUs) / 1e6;
}

int Option(int argc, char **argv, const char *name, int fallback) {
    const std::size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], name, length) == 0 && argv[i][length] == '=')
            return std::atoi(argv[i] + length + 1);
    }
    return fallback;
}

} // namespace

int main(int argc, char **argv) {
    const int runs = Option(argc, argv, "--runs", 21);
    const auto pageUs = static_cast<uint32_t>(Option(argc, argv, "--page-us", 2000));

    std::vector<double> cli, bare, ratios;
    // One run of each first, so that both start from a warm file cache.
    SecondsToRun(VORLIX_CLI, {"info"});
    SecondsToRun(BARE_INFO, {});
    for (int run = 0; run < runs; ++run) {
        cli.push_back(SecondsToRun(VORLIX_CLI, {"info"}));
        bare.push_back(SecondsToRun(BARE_INFO, {}));
        ratios.push_back(cli.back() / bare.back());
    }
    std::printf("vorlix-cli info, start to exit: %.4f s; bare program with the same calls: %.4f s; "
                "ratio %.3f (goal <= 1.2), medians of %d\n",
                Median(cli), Median(bare), Median(ratios), runs);

    SetVariable("VORLIX_SIM_PAGE_WRITE_US", std::to_string(pageUs));
    SetVariable("VORLIX_SIM_CALL_LOG", CALL_LOG);
    std::vector<double> walls, eraseRatios;
    double modelled = 0;
    const int eraseRuns = runs < 5 ? runs : 5;
    for (int run = 0; run < eraseRuns; ++run) {
        std::remove(CALL_LOG);
        const double wall = SecondsToRun(VORLIX_CLI, {"erase"});
        modelled = ModelledSecondsOfLog(CALL_LOG, pageUs);
        walls.push_back(wall);
        eraseRatios.push_back(wall / modelled);
    }
    std::remove(CALL_LOG);
    std::printf("vorlix-cli erase (bulk and user area, verified), %u us per page written, start to exit: "
                "wall %.4f s, modelled %.4f s, ratio %.4f (goal <= 1.05), median of %d\n",
                pageUs, Median(walls), modelled, Median(eraseRatios), eraseRuns);
    return 0;
}
