#pragma once

// The JSON report of an erase or a restore: what was done to which device, region by region,
// and how it ended. Written on success and on failure alike.

#include "RegionList.h"
#include "RegionOutcome.h"

#include <optional>
#include <string>
#include <vector>

struct TErasureReport {
    std::string Command; // "erase" or "restore"
    std::string LibraryPath;
    std::string DeviceName;
    std::string SerialTextBefore;
    std::string ModeTextBefore;
    std::string SerialTextAfter;
    std::string ModeTextAfter;
    std::string StartTime; // UTC, ISO 8601
    std::string EndTime;
    std::string BackupPath; // empty: no backup
    // The regions asked for, in the order the commands handle them, and what became of them;
    // a region the command never reached has no outcome.
    TRegionSet Regions;
    std::vector<TRegionOutcome> Outcomes;
    std::optional<TRegionOutcome> ModeFixUp;
    std::string Result;      // "erased", "restored", "failed" or "stopped"
    std::string FailureLine; // the line that ended a failed command
};

// The current time as the report gives it: "2026-12-16T13:50:07Z".
std::string UtcTimestamp();

std::string ReportJson(const TErasureReport &report);

// path itself, or for a folder a file in it named from the report's serial text (before) and
// start time, with the given extension: "5A17-0C93-21E4-7B08_20261216T135007Z.json".
std::string DeviceFilePath(const std::string &path, const TErasureReport &report, const char *extension);
