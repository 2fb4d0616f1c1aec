#include "cli/StopSignal.h"

#include <chrono>
#include <thread>

// The handlers are in StopSignalPosix.cpp and StopSignalWin32.cpp.

bool SleepUnlessStopped(int milliseconds) {
    // Short slices, so a stop ends the wait promptly whatever the sleep does when interrupted.
    constexpr int Slice = 20;
    for (int slept = 0; slept < milliseconds && !StopSignalled(); slept += Slice)
        std::this_thread::sleep_for(std::chrono::milliseconds(Slice));
    return !StopSignalled();
}
