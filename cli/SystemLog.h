#pragma once

// One entry in the system's log for each finished erase or restore, where administrators look:
// syslog(3) on Linux (journald or a syslog daemon takes it from /dev/log), the Application
// Event Log on Windows under the event source "Vorlix", whose message table is in
// vorlix-cli.exe. One file per platform behind this header: SystemLogPosix.cpp and
// SystemLogWin32.cpp; the entry's text in SystemLog.cpp.

#include <string>

struct TSystemLogEntry {
    std::string Command;    // "erase" or "restore"
    std::string RecordId;   // the report's record_id
    std::string SerialText; // as the device had it before
    std::string Result;     // "erased", "restored", "failed" or "stopped"
    std::string ReportPath; // empty: no report file was asked for
    // Of the finished report file's bytes; empty when the report could not be finished.
    std::string ReportSha256;
};

// The entry's fields as one line of text: every field named, the texts quoted.
std::string SystemLogText(const TSystemLogEntry &entry);

// Makes the entry; empty when it was made, or when the system has no log to make it in (no
// /dev/log); otherwise why it could not be made.
std::string WriteSystemLogEntry(const TSystemLogEntry &entry);
