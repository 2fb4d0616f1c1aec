#include "AtomicFile.h"
#include "Commands.h"
#include "ConsoleDevice.h"
#include "DeviceRun.h"
#include "ExitStatus.h"
#include "StopSignal.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The whole EEPROM to backupPath, before anything is written; false with the reason in
// failureLine.
bool WriteBackup(const THeldDevice &device, const std::string &backupPath, bool overwrite,
                 std::string &failureLine) {
    std::vector<uint8_t> image;
    TEepromFailure failure;
    if (!device.ReadImage(image, "backup", failure)) {
        failureLine = failure.Line;
        return false;
    }
    std::string error;
    if (!WriteFileAtomically(backupPath, std::string(image.begin(), image.end()), overwrite, error)) {
        failureLine = "backup failed: " + error;
        return false;
    }
    return true;
}

TDeviceRun EraseWithBackup(THeldDevice &device, const TEraseOptions &options) {
    return RunOnDevice(
        device, "erase", "erased", options.Regions, ErasePassCount, options.ReportPath,
        [&](TConsolePanes &panes, TErasureReport &report, std::string &failureLine) {
            if (!options.BackupPath.empty()) {
                // A folder gets one backup per device, named as the reports are.
                const std::string backupPath = DeviceFilePath(options.BackupPath, report, ".bin");
                if (!WriteBackup(device, backupPath, options.Overwrite, failureLine)) {
                    std::fprintf(stderr, "vorlix-cli: %s; nothing was erased\n", failureLine.c_str());
                    return TEraseOutcome::Failed;
                }
                report.BackupPath = backupPath;
            }
            return device.Erase(panes);
        });
}

void PrintSummary(const std::vector<TDeviceRun> &runs) {
    std::printf("\n%-19s  %-7s  %s\n", "Serial", "Result", "First failure");
    for (const TDeviceRun &run : runs)
        std::printf("%-19s  %-7s  %s\n", run.SerialText.c_str(), run.Result.c_str(),
                    run.FailureLine.empty() ? "-" : run.FailureLine.c_str());
    std::fflush(stdout);
}

// Devices one after another: each is erased, then unplugged, then the next is waited for.
// The batch ends when no next device comes within the wait (if one was given) or on a signal.
int RunBatch(const TEraseOptions &options) {
    TVendorLibrary library;
    if (const int status = BindVendorLibrary(library))
        return status;
    const TWaitTime wait = options.Wait.Seconds > 0 ? options.Wait : TWaitTime{true, 0};
    std::vector<TDeviceRun> runs;
    for (;;) {
        std::fprintf(stderr, runs.empty() ? "Waiting for a device (Ctrl-C ends the batch)...\n"
                                          : "Waiting for the next device (Ctrl-C ends the batch)...\n");
        const std::optional<uint32_t> index = DetectOnConsole(library, wait, false);
        if (!index)
            break;
        TDeviceData record;
        THeldDevice device(library, record);
        device.Adopt(*index);
        runs.push_back(EraseWithBackup(device, options));
        if (runs.back().ExitStatus == ExitStopped)
            break;
        std::fprintf(stderr, "Unplug the device.\n");
        if (!WaitForUnplug(library))
            break;
    }
    PrintSummary(runs);
    // A signal that ends the wait for the next device is the batch's normal end.
    if (!runs.empty() && runs.back().ExitStatus == ExitStopped)
        return ExitStopped;
    const bool anyFailed = std::any_of(runs.begin(), runs.end(),
                                       [](const TDeviceRun &run) { return run.ExitStatus != ExitDone; });
    return anyFailed ? ExitFailed : ExitDone;
}

} // namespace

int RunErase(const TEraseOptions &options) {
    if (options.Repeat)
        return RunBatch(options);
    TVendorLibrary library;
    TDeviceData record;
    THeldDevice device(library, record);
    if (const int status = BindAndOpenDevice(library, device, options.Wait))
        return status;
    return EraseWithBackup(device, options).ExitStatus;
}
