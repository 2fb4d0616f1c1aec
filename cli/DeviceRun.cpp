#include "cli/DeviceRun.h"

#include "cli/ConsoleDevice.h"
#include "cli/ConsoleOutput.h"
#include "cli/ExitStatus.h"
#include "cli/HostName.h"
#include "cli/Stopwatch.h"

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

// The finished report replaces the started one, which stays if this write fails.
void WriteFinishedReport(const std::string &path, TErasureReport &report, TDeviceRun &run) {
    // The status the program ends with is part of the record; only a failure to write the
    // record itself can change it afterwards, and that is said on stderr.
    report.ExitStatus = run.ExitStatus;
    const TFileWrite write = WriteFileAtomically(path, ReportJson(report), TReplace::RegularFile);
    if (write.Written)
        return;
    std::fprintf(stderr, "vorlix-cli: the report could not be finished (it says \"%s\"): %s\n", StartedResult,
                 write.Error.c_str());
    if (run.ExitStatus == ExitDone)
        run.ExitStatus = ExitFailed;
}

} // namespace

std::string RunFileStem(const TErasureReport &report) {
    return DeviceFileStem(report.SerialTextBefore, report.Command, CompactText(report.StartTime));
}

int Refuse(const std::string &message) {
    std::fprintf(stderr, "vorlix-cli: %s. Nothing was written.\n", message.c_str());
    return ExitUsage;
}

TDeviceRun RunOnDevice(THeldDevice &device, TErasureReport report,
                       const char *doneResult, int passCount, const TDestination &reportDestination,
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
    std::string reportPath;
    if (!reportDestination.Path.empty()) {
        reportPath = WriteStartedReport(reportDestination, report);
        if (reportPath.empty()) {
            run.Result = "failed";
            run.FailureLine = "the report could not be written";
            run.ExitStatus = ExitFailed;
            return run;
        }
    }
    std::string failureLine;
    {
        TConsolePanes panes(report.Regions, passCount);
        const TEraseOutcome outcome = command(panes, report, failureLine);
        report.Outcomes = panes.Outcomes;
        report.ModeFixUp = panes.ModeFixUp;
        if (outcome == TEraseOutcome::Failed && failureLine.empty())
            failureLine = panes.LastLine();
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
    if (!reportPath.empty())
        WriteFinishedReport(reportPath, report, run);
    return run;
}

TErasureReport NewReport(const char *command, int passesAsked, const TRecordDetails &record,
                         const TRegionSet &regions) {
    TErasureReport report;
    report.Command = command;
    report.PassesAsked = passesAsked;
    report.CommandLine = record.CommandLine;
    report.Operator = record.Operator;
    report.Note = record.Note;
    report.Host = HostName();
    report.Regions = regions;
    return report;
}
