#include "StopSignal.h"

#include <chrono>
#include <csignal>
#include <initializer_list>
#include <thread>

namespace {

volatile std::sig_atomic_t Received = 0;

extern "C" void OnStopSignal(int number) {
    if (Received == 0)
        Received = number;
}

} // namespace

void InstallStopHandlers() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // A closed terminal or a dropped remote login is a request to stop like SIGTERM.
    for (int number : {SIGINT, SIGTERM, SIGHUP})
        sigaction(number, &action, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

bool StopSignalled() { return Received != 0; }

int StopSignalNumber() { return Received; }

bool SleepUnlessStopped(int milliseconds) {
    // Short slices, so a signal ends the wait promptly whatever the sleep does with EINTR.
    constexpr int Slice = 20;
    for (int slept = 0; slept < milliseconds && !StopSignalled(); slept += Slice)
        std::this_thread::sleep_for(std::chrono::milliseconds(Slice));
    return !StopSignalled();
}
