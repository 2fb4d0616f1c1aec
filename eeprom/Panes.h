#pragma once

// What the EEPROM commands and the start-up need of the window: its two text panes, its four
// check boxes and the processing of pending UI events. The window implements it over its
// widgets; the commands are written against it alone.

#include <string>

enum class TRegionBox { PlugAndPlay, Bulk, Serial, User };

struct TRegionOutcome;

// DeviceMemo's identity lines that the commands rewrite in place.
constexpr int SerialIdentityLine = 1;
constexpr int ModeIdentityLine = 2;

class TPanes {
public:
    virtual ~TPanes() = default;

    // DeviceMemo: lines addressed from 0.
    virtual void AppendDeviceLine(const std::string &line) = 0;
    virtual void InsertDeviceLine(int n, const std::string &line) = 0;
    virtual void ReplaceDeviceLine(int n, const std::string &line) = 0;

    // memoDebug.
    virtual void AppendDebugLine(const std::string &line) = 0;
    virtual void ClearDebug() = 0;
    virtual bool DebugVisible() const = 0;
    virtual void ShowDebug() = 0;

    virtual bool IsChecked(TRegionBox box) const = 0;
    // Paints what was appended and keeps the window responsive during a long command.
    virtual void ProcessPendingEvents() = 0;
    // True once the user closed the window: a running command stops at its next pass boundary.
    virtual bool StopRequested() const = 0;

    // Progress for a front end that shows it in its own way (the window needs neither): each
    // write of a region's pass is announced before it goes out (pass counts from 1), and each
    // region the command reached reports its outcome when it is done with it, as does the
    // EEPROM mode fix-up (Box PlugAndPlay, one byte at ModeByte).
    virtual void PassStarted(TRegionBox /*box*/, int /*pass*/, int /*passCount*/) {}
    virtual void RegionFinished(const TRegionOutcome & /*outcome*/) {}
    virtual void ModeFixUpFinished(const TRegionOutcome & /*outcome*/) {}
};
