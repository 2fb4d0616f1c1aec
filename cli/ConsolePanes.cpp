#include "cli/ConsolePanes.h"

#include "cli/ConsoleOutput.h"
#include "cli/StopSignal.h"
#include "eeprom/RegionTable.h"

#include <cstdio>

namespace {

uint64_t TotalBytes(const TRegionSet &regions, int passCount) {
    uint64_t total = 0;
    for (TRegionBox box : regions)
        total += uint64_t{RegionEntry(box).Region.Length} * static_cast<uint64_t>(passCount);
    return total;
}

} // namespace

TConsolePanes::TConsolePanes(TRegionSet regions, int passCount)
    : regions_(std::move(regions)), bar_(TotalBytes(regions_, passCount)) {}

void TConsolePanes::AppendDeviceLine(const std::string &line) {
    bar_.Clear();
    // Line by line, also into a pipe: a watching script sees each pass as it starts.
    WriteOut(line + "\n");
    lastLine_ = line;
}

// A stdout that can no longer be written stops the command at its next pass boundary, as a
// signal does: the pass under way is written whole and the report is still written.
bool TConsolePanes::StopRequested() const { return StopSignalled() || OutputFailed(); }

void TConsolePanes::PassStarted(TRegionBox box, int pass, int passCount) {
    const TRegionEntry &entry = RegionEntry(box);
    bar_.Start(std::string(entry.Title) + " pass " + std::to_string(pass) + "/" + std::to_string(passCount),
               entry.Region.Length);
}
