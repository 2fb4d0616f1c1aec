/*
 * Restores a backup image to a held device: the image file and any report destination and journal
 * folder are checked first, then the library is bound and the device opened, and the whole EEPROM
 * is read. That read serves three purposes: the check that the image is this unit's, the dry run's
 * per-region counts of differing bytes, and the record's digest of what the device held before. A
 * real restore fills an erasure report with the image's absolute path and digest and hands the
 * write to RunOnDevice with a callback that calls device.Restore. A note on the mode byte follows
 * a dry run or a finished restore.
 */
#include "cli/Commands.h"
#include "cli/ConsoleDevice.h"
#include "cli/ConsoleOutput.h"
#include "cli/DeviceRun.h"
#include "cli/ExitStatus.h"
#include "cli/RecordJournal.h"
#include "cli/RestoreImage.h"
#include "cli/Sha256.h"
#include "eeprom/EepromMap.h"
#include "eeprom/RegionTable.h"
#include "eeprom/RestoreCommand.h"
#include "text/DisplayText.h"

#include <cstdio>
#include <filesystem>

namespace {

// Counts the positions in the region where a and b differ; both vectors must reach the region's
// end. The bound is widened to size_t so Address plus Length cannot wrap, e.g. address 16, length
// 4 checks 16 to 19.
std::size_t DifferingBytes(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b, TEepromRegion region) {
    std::size_t count = 0;
    for (std::size_t i = region.Address; i < std::size_t{region.Address} + region.Length; ++i)
        count += a[i] != b[i] ? 1 : 0;
    return count;
}

// The mode byte a restore leaves is the device's own unless the Plug and Play region came back.
void TellModeByte(const TRestoreOptions &options, const std::vector<uint8_t> &image, uint8_t deviceMode) {
    // Silent when the pnp region was chosen, since the backup's mode byte is then written, or when
    // both mode bytes already agree.
    if (options.Regions.count(TRegionBox::PlugAndPlay) != 0 || image[ModeByte] == deviceMode)
        return;
    std::fprintf(stderr,
                 "vorlix-cli: the EEPROM mode byte stays %s; the backup's is %s, as the pnp region was not "
                 "restored. To restore it too: vorlix-cli restore %s --regions pnp --force\n",
                 ModeToText(deviceMode).c_str(), ModeToText(image[ModeByte]).c_str(), options.ImagePath.c_str());
}

// Reads nothing more from the device: image and current were read by the caller, and nothing is
// written to the device or to the report.
int DryRun(const THeldDevice &device, const TRestoreOptions &options, const std::vector<uint8_t> &image,
           const std::vector<uint8_t> &current, const TDestination &report) {
    PrintIdentityLines(device);
    std::string lines = "Dry run: nothing is written.\n";
    for (const TRegionEntry &entry : RegionTable) {
        if (options.Regions.count(entry.Box) == 0)
            continue;
        // The printed range is inclusive, so a region at address 0 with length 128 shows as 0-127.
        lines += std::string("Would restore ") + entry.Title + " (" + std::to_string(entry.Region.Address) + "-" +
                 std::to_string(entry.Region.Address + entry.Region.Length - 1) + ") from " + options.ImagePath + ": " +
                 std::to_string(DifferingBytes(image, current, entry.Region)) + " of " +
                 std::to_string(entry.Region.Length) + " bytes differ\n";
    }
    if (!report.Path.empty())
        lines += "Would write the report to " + report.Path + "\n";
    if (options.Record.Json)
        WriteDocument(DryRunJson("restore", lines));
    else
        WriteOut(lines);
    // The mode-byte note goes to stderr after the lines, so it does not mix into a JSON document
    // on stdout.
    TellModeByte(options, image, current[ModeByte]);
    return OutputFailed() ? ExitFailed : ExitDone;
}

} // namespace

int RunRestore(const TRestoreOptions &options) {
    // The image and the report's place are checked before anything touches the device.
    const TRestoreImage file = ReadRestoreImage(options.ImagePath);
    if (!file.Usable)
        return Refuse(file.Problem);
    const std::vector<uint8_t> &image = file.Bytes;
    TDestination report{"--report", options.ReportPath, false, TReplace::Never, true};
    const TMadeFolders madeFolders{&report};
    if (!report.Path.empty()) {
        if (const std::string problem = CheckDestination(report); !problem.empty())
            return Refuse(problem);
        if (const std::string problem = JournalFolderProblem(options.JournalFolder); !problem.empty())
            return Refuse(problem);
    }

    TVendorLibrary library;
    TDeviceData deviceRecord;
    THeldDevice device(library, deviceRecord);
    if (const int status = BindAndOpenDevice(library, device, options.Wait))
        return status;
    // What the device holds now: whose unit it is, and the mode byte the restore leaves.
    std::vector<uint8_t> current;
    TEepromFailure failure;
    if (!device.ReadImage(current, "restore", failure)) {
        std::fprintf(stderr, "%s; nothing was written\n", failure.Line.c_str());
        return ExitFailed;
    }
    // Without --other-unit, an image whose serial region is not this device's is refused before
    // any write.
    if (!options.OtherUnit) {
        if (const std::string problem = OtherUnitProblem(image, current); !problem.empty())
            return Refuse(problem);
    }
    if (options.DryRun)
        return DryRun(device, options, image, current, report);

    TErasureReport record = NewReport("restore", RestorePassCount, options.Record, options.Regions);
    record.RestoredFrom = options.ImagePath;
    // The record names the image so that it can be found and checked later, wherever the
    // command was run from: by its absolute path and by its bytes' digest.
    std::error_code noPath;
    const std::filesystem::path absolute =
        std::filesystem::absolute(std::filesystem::u8path(options.ImagePath), noPath);
    // If the absolute path cannot be formed, the path as given is recorded instead.
    record.RestoredFromPath = noPath ? options.ImagePath : absolute.lexically_normal().u8string();
    record.RestoredFromSha256 = Sha256Hex(std::string(image.begin(), image.end()));
    record.ImageSha256Before = Sha256Hex(std::string(current.begin(), current.end()));
    const TDeviceRun run = RunOnDevice(
        device, record, "restored", RestorePassCount, report, options.JournalFolder, options.Record.SystemLog,
        [&](TConsolePanes &panes, TErasureReport &, std::string &) { return device.Restore(panes, image); });
    // Only a restore that finished says what happened to the mode byte; a failed or stopped one
    // says nothing.
    if (run.Result == "restored")
        TellModeByte(options, image, current[ModeByte]);
    if (options.Record.Json && !run.RecordJson.empty())
        WriteDocument(run.RecordJson);
    // A failed write to stdout turns a success into a failure but leaves any other failing status
    // as it is.
    return OutputFailed() && run.ExitStatus == ExitDone ? ExitFailed : run.ExitStatus;
}
