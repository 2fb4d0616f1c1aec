#include "bench/soak/SoakPanes.h"

void TSoakPanes::AppendDebugLine(const std::string &line) {
    // The buffer of the last dump is reused: a dump line is always the same length.
    LastDebugLine.assign(line);
}
