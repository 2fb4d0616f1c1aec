#pragma once

// The commands of vorlix-cli, each returning the process exit status.

#include "ConsoleDetection.h"
#include "RegionList.h"

#include <string>

struct TInfoOptions {
    bool Json = false;
    TWaitTime Wait;
};

enum class TDumpFormat { Hex, Binary };

struct TDumpOptions {
    std::string OutputPath; // empty: the dump line on stdout
    TDumpFormat Format = TDumpFormat::Binary;
    TWaitTime Wait;
};

struct TEraseOptions {
    TRegionSet Regions;
    std::string BackupPath; // empty: no backup
    bool Overwrite = false;
    std::string ReportPath; // empty: no report; a folder: one file per device
    TWaitTime Wait;
    bool Repeat = false;
};

struct TRestoreOptions {
    std::string ImagePath;
    TRegionSet Regions;
    std::string ReportPath;
    TWaitTime Wait;
};

int RunInfo(const TInfoOptions &options);
int RunDump(const TDumpOptions &options);
int RunErase(const TEraseOptions &options);
int RunRestore(const TRestoreOptions &options);
