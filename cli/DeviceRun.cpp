#include "DeviceRun.h"

#include "ConsoleDevice.h"
#include "ConsoleOutput.h"
#include "ExitStatus.h"

#include <cstdio>

namespace {

void WriteReport(const TDestination &destination, TErasureReport &report, TDeviceRun &run) {
    // The status the program ends with is part of the record; only a failure to write the
    // record itself can change it afterwards, and that is said on stderr.
    report.ExitStatus = run.ExitStatus;
    const TWrittenFile file = WriteDestination(destination, RunFileStem(report), ".json", ReportJson(report), false);
    if (file.Write.Written)
        return;
    std::fprintf(stderr, "vorlix-cli: the report could not be written: %s\n", file.Write.Error.c_str());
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

TDeviceRun RunOnDevice(const TVendorLibrary &library, TDeviceData &device, TErasureReport report,
                       const char *doneResult, int passCount, const TDestination &reportDestination,
                       const TDeviceCommand &command) {
    PrintIdentityLines(device);
    report.LibraryPath = library.FilePath();
    report.DeviceName = device.DeviceName;
    report.SerialTextBefore = device.SerialText;
    report.ModeTextBefore = device.ModeText;
    report.StartTime = UtcNow();

    TDeviceRun run;
    run.SerialText = device.SerialText;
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
    report.SerialTextAfter = device.SerialText;
    report.ModeTextAfter = device.ModeText;
    report.EndTime = UtcNow();
    report.Result = run.Result;
    report.FailureLine = failureLine;
    if (!reportDestination.Path.empty())
        WriteReport(reportDestination, report, run);
    return run;
}
