#pragma once

// The commands of vorlix-cli, each returning the process exit status.

#include "cli/ConsoleDetection.h"
#include "cli/RegionList.h"
#include "cli/StationSettings.h"

#include <string>
#include <vector>

struct TInfoOptions {
    bool Json = false;
    TWaitTime Wait;
};

enum class TDumpFormat { Hex, Binary };

// "-" names stdout.
constexpr const char *StandardOutputName = "-";

struct TDumpOptions {
    std::string OutputPath; // empty: stdout
    bool Json = false;      // one JSON object (the bytes in hex, their SHA-256) instead of the dump
    // Without --format: the dump line on stdout, 8192 raw bytes in a file or on "-".
    bool FormatGiven = false;
    TDumpFormat Format = TDumpFormat::Binary;
    TWaitTime Wait;
};

// What the erasure report records of the request besides the device's part.
struct TRecordDetails {
    std::vector<std::string> CommandLine; // the program's arguments, its name first
    std::string Operator;                 // --operator, else the station's
    std::string Note;
    std::string AssetTag;
    std::string Verifier;
    TStationSettings Station;
    bool Json = false;     // the finished record on stdout, progress on stderr
    bool SystemLog = true; // the finished record also gets an entry in the system log
};

struct TEraseOptions {
    TRegionSet Regions;
    std::string BackupPath; // empty: no backup
    bool Overwrite = false;
    std::string ReportPath;    // empty: no report; a folder: one file per device
    std::string JournalFolder; // empty: the journal beside the reports
    TWaitTime Wait;
    bool WaitGiven = false; // the batch waits for ever for the next device unless --wait is given
    bool Repeat = false;
    bool DryRun = false;
    TRecordDetails Record;
};

struct TRestoreOptions {
    std::string ImagePath;
    TRegionSet Regions;
    std::string ReportPath;
    std::string JournalFolder; // empty: the journal beside the report
    TWaitTime Wait;
    bool OtherUnit = false; // write a backup whose serial region is not this device's
    bool DryRun = false;
    TRecordDetails Record;
};

struct TVerifyOptions {
    std::string ImagePath;
    bool Json = false;  // the verdict as one JSON object
    TRegionSet Regions; // empty: the whole EEPROM
    TWaitTime Wait;
};

struct TCheckRecordsOptions {
    std::string Folder;
};

struct TCertificateOptions {
    std::string ReportPath;
    std::string OutputPath;
};

// The schema of the batch's list of units, which lies beside the reports.
constexpr const char *BatchRecordSchema = "vorlix-batch/1";

int RunInfo(const TInfoOptions &options);
int RunDump(const TDumpOptions &options);
int RunErase(const TEraseOptions &options);
int RunRestore(const TRestoreOptions &options);
int RunVerify(const TVerifyOptions &options);
int RunCheckRecords(const TCheckRecordsOptions &options);
int RunCertificate(const TCertificateOptions &options);
