#pragma once

// The JSON report of an erase or a restore: what a record of a sanitization holds (which
// device, the method and passes, how it was checked and with what result, when, by which tool
// on which host, with which library, on whose behalf, what the device held before and after),
// region by region. Written on success and on failure alike. Its fields are those of the record
// "vorlix-record/1" (cli/schema/vorlix-record-1.schema.json, docs/records.md); a change a
// reader must know about gives the record a new version.

#include "cli/RegionList.h"
#include "cli/UtcTime.h"
#include "eeprom/RegionOutcome.h"

#include <optional>
#include <string>
#include <vector>

// The record's version, its "schema" field.
constexpr const char *RecordSchema = "vorlix-record/1";

struct TErasureReport {
    std::string RecordId; // a random UUID (cli/RecordId.h)
    std::string Command;  // "erase" or "restore"
    int PassesAsked = 0;  // per region: four for an erase, one for a restore
    std::vector<std::string> CommandLine;
    std::string Operator; // empty: not given
    std::string Note;
    std::string Verifier; // empty: not given, as the asset tag, organisation and location
    std::string AssetTag;
    std::string Organisation; // of the station settings
    std::string Location;
    std::string Host;
    std::string LibraryPath;
    std::string DeviceName;
    std::string SerialTextBefore;
    std::string ModeTextBefore;
    std::string SerialTextAfter;
    std::string ModeTextAfter;
    TUtcTime StartTime;
    TUtcTime EndTime;
    int64_t DurationMilliseconds = 0; // on the monotonic clock, not EndTime - StartTime
    std::string BackupPath;           // empty: no backup
    std::string BackupSha256;         // of the backup's bytes as read back from disk
    std::string RestoredFrom;         // a restore's image file, as given
    std::string RestoredFromPath;     // the same file's absolute path
    std::string RestoredFromSha256;   // of the image's bytes as read
    // The SHA-256 of the whole EEPROM as read before the first write and after the last
    // check; empty when the command ended before that read.
    std::string ImageSha256Before;
    std::string ImageSha256After;
    // The regions asked for, in the order the commands handle them, and what became of them;
    // a region the command never reached has no outcome.
    TRegionSet Regions;
    std::vector<TRegionOutcome> Outcomes;
    std::optional<TRegionOutcome> ModeFixUp;
    // "started" in the record written before the device is touched, which the finished
    // report replaces; then "erased", "restored", "failed" or "stopped".
    std::string Result;
    std::string FailureLine; // the line that ended a failed command
    int ExitStatus = 0;
};

constexpr const char *StartedResult = "started";

std::string ReportJson(const TErasureReport &report);
