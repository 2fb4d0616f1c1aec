#pragma once

// One erase or restore on the held device, from the identity lines to the report.

#include "cli/Commands.h"
#include "cli/ConsolePanes.h"
#include "cli/Destination.h"
#include "cli/ErasureReport.h"
#include "eeprom/EraseCommand.h"
#include "session/HeldDevice.h"

#include <functional>
#include <string>

struct TDeviceRun {
    std::string SerialText; // as the device had it before
    std::string Result;     // "erased" / "restored", "failed", "stopped"
    std::string FailureLine;
    int ExitStatus = 0;
    std::string RecordJson; // the finished record, for --json; empty when the run never started one
    // The files the run left, as named when written; empty when none.
    std::string ReportPath;
    std::string ReportSha256; // of the finished report's bytes
    std::string BackupPath;
    std::string BackupSha256;
};

// The report of a run as it starts: its id, the command, its passes, who asked and how, on
// which host, for which regions.
TErasureReport NewReport(const char *command, int passesAsked, const TRecordDetails &record, const TRegionSet &regions);

// Runs command (which works through the panes and may fail before writing, with its own
// line in failureLine) and writes the report to its destination when one is asked for; the
// finished report gets its line in the journal of journalFolder (empty: the report's folder)
// and, with systemLog, an entry in the system log.
// The report starts as the caller filled it (command, passes asked, operator, note, command
// line); doneResult is the result of a command that completed. After a command that completed,
// or whose check found differing bytes, the whole EEPROM is read once more for the record's
// digest of what the device holds; an erase or restore that completed fails when that read
// does.
using TDeviceCommand =
    std::function<TEraseOutcome(TConsolePanes &panes, TErasureReport &report, std::string &failureLine)>;
TDeviceRun RunOnDevice(THeldDevice &device, TErasureReport report, const char *doneResult, int passCount,
                       const TDestination &reportDestination, const std::string &journalFolder, bool systemLog,
                       const TDeviceCommand &command);

// The file stem of this run's files in a folder (the report's, the backup's).
std::string RunFileStem(const TErasureReport &report);

// What a dry run would do, its lines as said (the first "Dry run: nothing is written."), as the
// JSON object {"command", "dry_run": true, "plan": [the lines that follow]}.
std::string DryRunJson(const char *command, const std::string &lines);

// Prints "vorlix-cli: MESSAGE. Nothing was written." and returns ExitUsage.
int Refuse(const std::string &message);
