#include "cli/BatchRecord.h"
#include "cli/Commands.h"
#include "cli/ConsoleDevice.h"
#include "cli/ConsoleOutput.h"
#include "cli/DeviceRun.h"
#include "cli/ExitStatus.h"
#include "cli/RecordJournal.h"
#include "cli/Sha256.h"
#include "cli/StopSignal.h"
#include "eeprom/ModeFixUp.h"
#include "eeprom/RegionTable.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// "random, zeros, ones, zeros"
std::string PassNames() {
    std::string names;
    for (const TErasePass &pass : ErasePasses)
        names += (names.empty() ? "" : ", ") + std::string(pass.Name);
    return names;
}

struct TEraseDestinations {
    TDestination Backup;
    TDestination Report;
};

// The whole EEPROM to the backup's destination, before anything is written; the file is read
// back from disk and compared with what the device gave. False with the reason in failureLine.
bool WriteBackup(const std::vector<uint8_t> &image, const TDestination &backup, TErasureReport &report,
                 std::string &failureLine) {
    const std::string contents(image.begin(), image.end());
    const TWrittenFile file = WriteDestination(backup, RunFileStem(report), ".bin", contents, true);
    if (!file.Write.Written) {
        failureLine = "backup failed: " + file.Write.Error;
        return false;
    }
    report.BackupPath = file.Path;
    report.BackupSha256 = Sha256Hex(contents);
    return true;
}

// Before the first write: the whole EEPROM is read once, for the record's digest of what the
// device held and for the backup when one is asked for.
bool ReadImageBefore(const THeldDevice &device, const TEraseDestinations &destinations, TErasureReport &report,
                     std::string &failureLine) {
    std::vector<uint8_t> image;
    TEepromFailure failure;
    if (!device.ReadImage(image, destinations.Backup.Path.empty() ? "the read before the erase" : "backup", failure)) {
        failureLine = failure.Line;
        return false;
    }
    report.ImageSha256Before = Sha256Hex(std::string(image.begin(), image.end()));
    return destinations.Backup.Path.empty() || WriteBackup(image, destinations.Backup, report, failureLine);
}

TDeviceRun EraseOnDevice(THeldDevice &device, const TEraseOptions &options, const TEraseDestinations &destinations) {
    return RunOnDevice(device, NewReport("erase", ErasePassCount, options.Record, options.Regions), "erased",
                       ErasePassCount, destinations.Report, options.JournalFolder, options.Record.SystemLog,
                       [&](TConsolePanes &panes, TErasureReport &report, std::string &failureLine) {
                           if (!ReadImageBefore(device, destinations, report, failureLine)) {
                               std::fprintf(stderr, "vorlix-cli: %s; nothing was erased\n", failureLine.c_str());
                               return TEraseOutcome::Failed;
                           }
                           return device.Erase(panes);
                       });
}

// What an erase would write: the device is found and read, nothing is written to it or to a file.
int DryRun(const THeldDevice &device, const TEraseOptions &options, const TEraseDestinations &destinations) {
    PrintIdentityLines(device);
    std::vector<uint8_t> image;
    TEepromFailure failure;
    if (!device.ReadImage(image, "dry run", failure)) {
        std::fprintf(stderr, "%s\n", failure.Line.c_str());
        return ExitFailed;
    }
    std::string lines = "Dry run: nothing is written.\n";
    const std::string stem = DeviceFileStem(device.Record().SerialText, "erase", "<start time>");
    if (!destinations.Backup.Path.empty())
        lines += "Would save the whole EEPROM to " +
                 (destinations.Backup.Folder ? destinations.Backup.Path + " as " + stem + ".bin"
                                             : destinations.Backup.Path) +
                 ", read back before the first write\n";
    for (const TRegionEntry &entry : RegionTable) {
        if (options.Regions.count(entry.Box) == 0)
            continue;
        lines += std::string("Would erase ") + entry.Title + " (" + std::to_string(entry.Region.Address) + "-" +
                 std::to_string(entry.Region.Address + entry.Region.Length - 1) +
                 "): " + std::to_string(ErasePassCount) + " passes (" + PassNames() + "), then read back\n";
    }
    // The erase decides from the mode byte start-up read, so the dry run does too.
    const TDeviceData &record = device.Record();
    switch (ModeFixUpFor(options.Regions.count(TRegionBox::PlugAndPlay) != 0,
                         options.Regions.count(TRegionBox::Bulk) != 0,
                         record.ModeReadFailed ? std::nullopt : std::optional<uint8_t>(record.Mode))) {
    case TModeFixUp::SetPlain:
        lines += "Would set the EEPROM mode byte from C2 (firmware) to C0 (plain) after the bulk area\n";
        break;
    case TModeFixUp::ReadThenDecide:
        lines += "Would read the EEPROM mode byte after the bulk area (it could not be read now) and set it to "
                 "C0 (plain) if it holds C2 (firmware)\n";
        break;
    case TModeFixUp::None:
        break;
    }
    if (!destinations.Report.Path.empty())
        lines += "Would write the report to " +
                 (destinations.Report.Folder ? destinations.Report.Path + " as " + stem + ".json"
                                             : destinations.Report.Path) +
                 "\n";
    if (options.Record.Json)
        WriteDocument(DryRunJson("erase", lines));
    else
        WriteOut(lines);
    return OutputFailed() ? ExitFailed : ExitDone;
}

// With --json: the records of the batch's units, in their order, as one JSON array.
void PrintRecords(const std::vector<TDeviceRun> &runs) {
    std::string array = "[";
    for (const TDeviceRun &run : runs) {
        if (run.RecordJson.empty())
            continue;
        array += (array.size() > 1 ? ",\n" : "\n") + run.RecordJson.substr(0, run.RecordJson.size() - 1);
    }
    WriteDocument(array + "\n]\n");
}

void PrintSummary(const std::vector<TDeviceRun> &runs) {
    char line[512];
    std::snprintf(line, sizeof line, "\n%-19s  %-7s  %s\n", "Serial", "Result", "First failure");
    std::string table = line;
    for (const TDeviceRun &run : runs) {
        std::snprintf(line, sizeof line, "%-19s  %-7s  ", run.SerialText.c_str(), run.Result.c_str());
        table += line + (run.FailureLine.empty() ? std::string("-") : run.FailureLine) + "\n";
    }
    WriteOut(table);
}

// Devices one after another: each is erased, then unplugged, then the next is waited for.
// The batch ends when no next device comes within the wait (if one was given; --wait 0 is no
// wait at all) or on a signal.
int RunBatch(const TEraseOptions &options, const TEraseDestinations &destinations) {
    TVendorLibrary library;
    if (const int status = BindVendorLibrary(library))
        return status;
    // With a report folder the list of units is kept on disk beside the reports, from before
    // the first device on.
    const bool keepList = !destinations.Report.Path.empty();
    TBatchRecord list;
    bool listFailed = false;
    if (keepList) {
        if (const std::string problem = list.Start(destinations.Report); !problem.empty()) {
            std::fprintf(stderr, "vorlix-cli: the batch record could not be written: %s; nothing was done\n",
                         problem.c_str());
            return ExitFailed;
        }
    }
    const TWaitTime wait = options.WaitGiven ? options.Wait : TWaitTime{true, 0};
    TDeviceChangeWatch watch;
    std::vector<TDeviceRun> runs;
    for (;;) {
        std::fprintf(stderr, runs.empty() ? "Waiting for a device (Ctrl-C ends the batch)...\n"
                                          : "Waiting for the next device (Ctrl-C ends the batch)...\n");
        const std::optional<uint32_t> index = DetectNextOnConsole(library, wait, watch);
        if (!index)
            break;
        TDeviceData record;
        THeldDevice device(library, record);
        device.Adopt(*index);
        runs.push_back(EraseOnDevice(device, options, destinations));
        if (keepList) {
            // A list that can no longer be kept ends the batch: no unit goes unlisted.
            if (const std::string problem = list.Add(runs.back()); !problem.empty()) {
                std::fprintf(stderr, "vorlix-cli: the batch record could not be written: %s; the batch ends\n",
                             problem.c_str());
                listFailed = true;
                break;
            }
        }
        if (runs.back().Result == "stopped")
            break;
        std::fprintf(stderr, "Unplug the device.\n");
        if (!WaitForUnplug(library, watch))
            break;
    }
    if (keepList && !listFailed) {
        if (const std::string problem = list.Finish(); !problem.empty()) {
            std::fprintf(stderr, "vorlix-cli: the batch record could not be finished: %s\n", problem.c_str());
            listFailed = true;
        }
    }
    PrintSummary(runs);
    if (options.Record.Json)
        PrintRecords(runs);
    // A signal that ends the wait for the next device is the batch's normal end.
    if (!runs.empty() && runs.back().Result == "stopped")
        return runs.back().ExitStatus;
    const bool anyFailed =
        std::any_of(runs.begin(), runs.end(), [](const TDeviceRun &run) { return run.ExitStatus != ExitDone; });
    return anyFailed || listFailed || OutputFailed() ? ExitFailed : ExitDone;
}

} // namespace

int RunErase(const TEraseOptions &options) {
    TEraseDestinations destinations{{"--backup", options.BackupPath, false,
                                     options.Overwrite ? TReplace::RegularFile : TReplace::Never, false,
                                     TAccess::Owner},
                                    {"--report", options.ReportPath, false, TReplace::Never, true}};
    const TMadeFolders madeFolders{&destinations.Backup, &destinations.Report};
    // Every destination is checked before the device is touched: a batch writes one file per
    // device, so it takes folders only.
    for (TDestination *destination : {&destinations.Backup, &destinations.Report}) {
        if (destination->Path.empty())
            continue;
        if (const std::string problem = CheckDestination(*destination, options.Repeat); !problem.empty())
            return Refuse(problem);
    }
    if (const std::string problem = SameFileProblem(destinations.Backup, destinations.Report); !problem.empty())
        return Refuse(problem);
    if (!options.ReportPath.empty()) {
        if (const std::string problem = JournalFolderProblem(options.JournalFolder); !problem.empty())
            return Refuse(problem);
    }
    if (options.Repeat && options.DryRun)
        return Refuse("--dry-run looks at one device; it does not go with --repeat");
    if (options.Repeat)
        return RunBatch(options, destinations);

    TVendorLibrary library;
    TDeviceData record;
    THeldDevice device(library, record);
    if (const int status = BindAndOpenDevice(library, device, options.Wait))
        return status;
    if (options.DryRun)
        return DryRun(device, options, destinations);
    const TDeviceRun run = EraseOnDevice(device, options, destinations);
    if (options.Record.Json && !run.RecordJson.empty())
        WriteDocument(run.RecordJson);
    return OutputFailed() && run.ExitStatus == ExitDone ? ExitFailed : run.ExitStatus;
}
