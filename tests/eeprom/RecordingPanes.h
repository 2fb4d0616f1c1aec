#pragma once

// A pane set that records what the commands put in it, with check boxes a test ticks and a hook
// run wherever the command processes UI events (to change a box or request a stop mid-command).

#include "eeprom/Panes.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

class TRecordingPanes : public TPanes {
public:
    // DeviceMemo as the window leaves it after start-up: four identity lines, then the caution text.
    TRecordingPanes(const std::string &serialText, const std::string &modeText);

    void AppendDeviceLine(const std::string &line) override { DeviceLines.push_back(line); }
    void InsertDeviceLine(int n, const std::string &line) override;
    void ReplaceDeviceLine(int n, const std::string &line) override { DeviceLines.at(n) = line; }

    void AppendDebugLine(const std::string &line) override { DebugLines.push_back(line); }
    void ClearDebug() override { DebugLines.clear(); }
    bool DebugVisible() const override { return DebugShown; }
    void ShowDebug() override { DebugShown = true; }

    bool IsChecked(TRegionBox box) const override { return Checked.count(box) != 0; }
    void ProcessPendingEvents() override;
    bool StopRequested() const override { return Stop; }

    // The lines appended below the caution text.
    std::vector<std::string> Progress() const;

    std::vector<std::string> DeviceLines;
    std::vector<std::string> DebugLines;
    bool DebugShown = false;
    std::set<TRegionBox> Checked{TRegionBox::Bulk, TRegionBox::User};
    bool Stop = false;
    int EventRounds = 0;
    // Runs on each event round, after EventRounds was counted.
    std::function<void(TRecordingPanes &)> OnEvents;

private:
    std::size_t StartLineCount;
};
