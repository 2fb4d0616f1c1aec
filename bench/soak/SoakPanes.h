#pragma once

#include "eeprom/Panes.h"

#include <cstddef>
#include <string>

// Panes that keep nothing but the last line of each, so that the panes themselves do not grow
// over a long run: the window's default boxes (bulk and user area), no debug pane, no stop.
class TSoakPanes : public TPanes {
public:
    void AppendDeviceLine(const std::string &line) override { LastDeviceLine = line; }
    void InsertDeviceLine(int, const std::string &line) override { LastDeviceLine = line; }
    void ReplaceDeviceLine(int, const std::string &line) override { LastDeviceLine = line; }
    void AppendDebugLine(const std::string &line) override;
    void ClearDebug() override { LastDebugLine.clear(); }
    bool DebugVisible() const override { return false; }
    void ShowDebug() override {}
    bool IsChecked(TRegionBox box) const override { return box == TRegionBox::Bulk || box == TRegionBox::User; }
    void ProcessPendingEvents() override {}
    bool StopRequested() const override { return false; }

    std::string LastDeviceLine;
    std::string LastDebugLine;
};
