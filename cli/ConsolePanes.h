#pragma once

// The panes of the command line: progress and failure lines on stdout, a progress bar on
// stderr when it is a terminal, the chosen regions as the ticked boxes, a stop signal or a
// failed stdout as the stop request, and each region's outcome kept for the report.

#include "cli/ProgressBar.h"
#include "cli/RegionList.h"
#include "eeprom/RegionOutcome.h"

#include <optional>
#include <string>
#include <vector>

class TConsolePanes : public TPanes {
public:
    // passCount: writes per region (four for an erase, one for a restore), for the bar's total.
    TConsolePanes(TRegionSet regions, int passCount);

    void AppendDeviceLine(const std::string &line) override;
    // The identity lines are printed once before the command; the report carries their texts
    // after it, so rewriting them in place shows nothing here.
    void InsertDeviceLine(int, const std::string &) override {}
    void ReplaceDeviceLine(int, const std::string &) override {}
    // No debug pane: the random data is not echoed.
    void AppendDebugLine(const std::string &) override {}
    void ClearDebug() override {}
    bool DebugVisible() const override { return false; }
    void ShowDebug() override {}
    bool IsChecked(TRegionBox box) const override { return regions_.count(box) != 0; }
    void ProcessPendingEvents() override {}
    bool StopRequested() const override;

    void PassStarted(TRegionBox box, int pass, int passCount) override;
    void RegionFinished(const TRegionOutcome &outcome) override { Outcomes.push_back(outcome); }
    void ModeFixUpFinished(const TRegionOutcome &outcome) override { ModeFixUp = outcome; }

    const TRegionSet &Regions() const { return regions_; }
    // The last line printed: after a failed command, its failure line.
    const std::string &LastLine() const { return lastLine_; }

    std::vector<TRegionOutcome> Outcomes;
    std::optional<TRegionOutcome> ModeFixUp;

private:
    TRegionSet regions_;
    TProgressBar bar_;
    std::string lastLine_;
};
