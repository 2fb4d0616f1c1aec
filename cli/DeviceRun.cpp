#include "DeviceRun.h"

#include "AtomicFile.h"
#include "ConsoleDevice.h"
#include "ExitStatus.h"

#include <cstdio>

namespace {

void WriteReport(const std::string &reportPath, const TErasureReport &report, TDeviceRun &run) {
    const std::string path = DeviceFilePath(reportPath, report, ".json");
    std::string error;
    if (WriteFileAtomically(path, ReportJson(report), true, error))
        return;
    std::fprintf(stderr, "vorlix-cli: the report could not be written: %s\n", error.c_str());
    if (run.ExitStatus == ExitDone)
        run.ExitStatus = ExitFailed;
}

} // namespace

TDeviceRun RunOnDevice(THeldDevice &device, const char *commandName,
                       const char *doneResult, const TRegionSet &regions, int passCount,
                       const std::string &reportPath, const TDeviceCommand &command) {
    PrintIdentityLines(device);
    TErasureReport report;
    report.Command = commandName;
    const TDeviceData &record = device.Record();
    report.LibraryPath = device.Library().FilePath();
    report.DeviceName = record.DeviceName;
    report.SerialTextBefore = record.SerialText;
    report.ModeTextBefore = record.ModeText;
    report.Regions = regions;
    report.StartTime = UtcTimestamp();

    TDeviceRun run;
    run.SerialText = record.SerialText;
    std::string failureLine;
    {
        TConsolePanes panes(regions, passCount);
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
            run.ExitStatus = ExitStopped;
            break;
        }
    }
    run.FailureLine = failureLine;
    report.SerialTextAfter = record.SerialText;
    report.ModeTextAfter = record.ModeText;
    report.EndTime = UtcTimestamp();
    report.Result = run.Result;
    report.FailureLine = failureLine;
    if (!reportPath.empty())
        WriteReport(reportPath, report, run);
    return run;
}
