#include "cli/DeviceRun.h"

#include "cli/ConsoleDevice.h"
#include "cli/ConsoleOutput.h"
#include "cli/ExitStatus.h"
#include "cli/HostName.h"
#include "cli/RecordId.h"
#include "cli/RecordJournal.h"
#include "cli/Sha256.h"
#include "cli/Stopwatch.h"
#include "cli/SystemLog.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace {

// Before the device is touched the report's file is made with the result "started", so that
// a device is never erased without a record: if even that cannot be written (a full disk),
// nothing is done. Its path, or empty with the reason on stderr.
std::string WriteStartedReport(const TDestination &destination, TErasureReport report) {
    report.Result = StartedResult;
    const TWrittenFile file = WriteDestination(destination, RunFileStem(report), ".json", ReportJson(report), false);
    if (file.Write.Written)
        return file.Path;
    std::fprintf(stderr, "vorlix-cli: the report could not be written: %s; nothing was done to the device\n",
                 file.Write.Error.c_str());
    return {};
}

// The finished report replaces the started one, which stays if this write fails; only once it
// is in place does the journal get its line, and from then on the file is never changed.
void WriteFinishedReport(const std::string &path, const std::string &journalFolder, TErasureReport &report,
                         TDeviceRun &run) {
    // The status the program ends with is part of the record; only a failure to write the
    // record itself can change it afterwards, and that is said on stderr.
    report.ExitStatus = run.ExitStatus;
    const std::string contents = ReportJson(report);
    const TFileWrite write = WriteFileAtomically(path, contents, TReplace::RegularFile);
    if (!write.Written) {
        std::fprintf(stderr, "vorlix-cli: the report could not be finished (it says \"%s\"): %s\n", StartedResult,
                     write.Error.c_str());
        if (run.ExitStatus == ExitDone)
            run.ExitStatus = ExitFailed;
        return;
    }
    run.ReportPath = path;
    run.ReportSha256 = Sha256Hex(contents);
    if (const std::string problem = AppendToJournal(journalFolder, path, contents); !problem.empty()) {
        std::fprintf(stderr, "vorlix-cli: the report %s was not added to its journal: %s\n", path.c_str(),
                     problem.c_str());
        if (run.ExitStatus == ExitDone)
            run.ExitStatus = ExitFailed;
    }
}

// The system log's entry of the finished record. Its failure is said, never the run's.
void LogFinishedRecord(const TErasureReport &report, const std::string &reportPath, const std::string &reportSha256) {
    const TSystemLogEntry entry{report.Command, report.RecordId, report.SerialTextBefore,
                                report.Result,  reportPath,      reportSha256};
    if (const std::string problem = WriteSystemLogEntry(entry); !problem.empty())
        std::fprintf(stderr, "vorlix-cli: the system log has no entry of this %s: %s\n", report.Command.c_str(),
                     problem.c_str());
}

// The line that ends a run that could not start its record.
TDeviceRun Unstarted(const TDeviceRun &started, const std::string &line) {
    TDeviceRun run = started;
    run.Result = "failed";
    run.FailureLine = line;
    run.ExitStatus = ExitFailed;
    return run;
}

bool CheckFoundDifferences(const TErasureReport &report) {
    const auto differs = [](const TRegionOutcome &outcome) { return outcome.DifferingBytes.has_value(); };
    return std::any_of(report.Outcomes.begin(), report.Outcomes.end(), differs) ||
           (report.ModeFixUp && differs(*report.ModeFixUp));
}

// The digest of what the device holds after the command: one read of the whole EEPROM after
// the last check. False with the read's line when it failed.
bool ReadImageAfter(const THeldDevice &device, TErasureReport &report, std::string &failureLine) {
    std::vector<uint8_t> image;
    TEepromFailure failure;
    if (!device.ReadImage(image, "the final read-back", failure)) {
        failureLine = failure.Line;
        return false;
    }
    report.ImageSha256After = Sha256Hex(std::string(image.begin(), image.end()));
    return true;
}

} // namespace

std::string RunFileStem(const TErasureReport &report) {
    return DeviceFileStem(report.SerialTextBefore, report.Command, CompactText(report.StartTime));
}

std::string DryRunJson(const char *command, const std::string &lines) {
    nlohmann::json plan = nlohmann::json::array();
    std::size_t start = lines.find('\n') + 1;
    for (std::size_t end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1)
        plan.push_back(lines.substr(start, end - start));
    const nlohmann::ordered_json json{{"command", command}, {"dry_run", true}, {"plan", plan}};
    return json.dump(4, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

int Refuse(const std::string &message) {
    std::fprintf(stderr, "vorlix-cli: %s. Nothing was written.\n", message.c_str());
    return ExitUsage;
}

TDeviceRun RunOnDevice(THeldDevice &device, TErasureReport report, const char *doneResult, int passCount,
                       const TDestination &reportDestination, const std::string &journalFolder, bool systemLog,
                       const TDeviceCommand &command) {
    PrintIdentityLines(device);
    const TDeviceData &record = device.Record();
    report.LibraryPath = device.Library().FilePath();
    report.DeviceName = record.DeviceName;
    report.SerialTextBefore = record.SerialText;
    report.ModeTextBefore = record.ModeText;
    report.StartTime = UtcNow();
    const TStopwatch stopwatch;

    TDeviceRun run;
    run.SerialText = record.SerialText;
    if (report.RecordId.empty()) {
        std::fprintf(stderr, "vorlix-cli: the system's random source gave no record id; nothing was done to the "
                             "device\n");
        return Unstarted(run, "no record id");
    }
    std::string reportPath;
    // A report on stdout is printed once, finished.
    if (!reportDestination.Path.empty() && !ToStandardOutput(reportDestination)) {
        reportPath = WriteStartedReport(reportDestination, report);
        if (reportPath.empty())
            return Unstarted(run, "the report could not be written");
    }
    std::string failureLine;
    {
        TConsolePanes panes(report.Regions, passCount);
        TEraseOutcome outcome = command(panes, report, failureLine);
        report.Outcomes = panes.Outcomes;
        report.ModeFixUp = panes.ModeFixUp;
        if (outcome == TEraseOutcome::Failed && failureLine.empty())
            failureLine = panes.LastLine();
        if (outcome == TEraseOutcome::Completed) {
            if (!ReadImageAfter(device, report, failureLine)) {
                panes.AppendDeviceLine(failureLine);
                outcome = TEraseOutcome::Failed;
            }
        } else if (outcome == TEraseOutcome::Failed && CheckFoundDifferences(report)) {
            // What the failed region holds now; the failure stays the check's.
            std::string ignored;
            ReadImageAfter(device, report, ignored);
        }
        switch (outcome) {
        case TEraseOutcome::Completed:
            run.Result = doneResult;
            run.ExitStatus = ExitDone;
            break;
        case TEraseOutcome::Failed:
            run.Result = "failed";
            run.ExitStatus = ExitFailed;
            break;
        case TEraseOutcome::Stopped:
            run.Result = "stopped";
            run.ExitStatus = StoppedExitStatus();
            if (failureLine.empty() && OutputFailed())
                failureLine = OutputFailure();
            break;
        }
    }
    // A stdout that failed during a command that still completed fails the run too.
    if (run.ExitStatus == ExitDone && OutputFailed())
        run.ExitStatus = ExitFailed;
    run.FailureLine = failureLine;
    report.SerialTextAfter = record.SerialText;
    report.ModeTextAfter = record.ModeText;
    report.EndTime = UtcNow();
    report.DurationMilliseconds = stopwatch.ElapsedMilliseconds();
    report.Result = run.Result;
    report.FailureLine = failureLine;
    run.BackupPath = report.BackupPath;
    run.BackupSha256 = report.BackupSha256;
    if (!reportPath.empty())
        WriteFinishedReport(reportPath, journalFolder, report, run);
    if (systemLog)
        LogFinishedRecord(report, reportPath, run.ReportSha256);
    // As the file holds it; when the file could not be finished, with the status that says so.
    report.ExitStatus = run.ExitStatus;
    run.RecordJson = ReportJson(report);
    // A report on stdout is this finished record, printed once (with --json the command prints it).
    if (ToStandardOutput(reportDestination) && !DocumentOnly() && !WriteDocument(run.RecordJson) &&
        run.ExitStatus == ExitDone)
        run.ExitStatus = ExitFailed;
    return run;
}

TErasureReport NewReport(const char *command, int passesAsked, const TRecordDetails &record,
                         const TRegionSet &regions) {
    TErasureReport report;
    report.Command = command;
    report.PassesAsked = passesAsked;
    report.CommandLine = record.CommandLine;
    report.RecordId = NewRecordId();
    report.Operator = record.Operator;
    report.Note = record.Note;
    report.AssetTag = record.AssetTag;
    report.Verifier = record.Verifier;
    report.Organisation = record.Station.Organisation;
    report.Location = record.Station.Location;
    report.Host = HostName();
    report.Regions = regions;
    return report;
}
