#include "StopSignal.h"

#include <chrono>
#include <csignal>
#include <thread>

namespace {

volatile std::sig_atomic_t StopFlag = 0;

extern "C" void OnStopSignal(int) { StopFlag = 1; }

} // namespace

void InstallStopHandlers() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool StopSignalled() { return StopFlag != 0; }

bool SleepUnlessStopped(int milliseconds) {
    // Short slices, so a signal ends the wait promptly whatever the sleep does with EINTR.
    constexpr int Slice = 20;
    for (int slept = 0; slept < milliseconds && !StopSignalled(); slept += Slice)
        std::this_thread::sleep_for(std::chrono::milliseconds(Slice));
    return !StopSignalled();
}
