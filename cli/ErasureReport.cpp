#include "cli/ErasureReport.h"

#include "cli/CliVersion.h"
#include "cli/JsonText.h"
#include "eeprom/ErasePasses.h"
#include "eeprom/EepromMap.h"
#include "eeprom/RegionTable.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

namespace {

// In the order the fields are written: a reader sees the schema and the id first.
using TJson = nlohmann::ordered_json;

TJson OutcomeJson(const char *name, TEepromRegion region, const TRegionOutcome *outcome) {
    TJson json{
        {"name", name},
        {"first_address", region.Address},
        {"length", region.Length},
        {"passes_written", outcome != nullptr ? outcome->PassesWritten : 0},
        {"verified", outcome != nullptr && outcome->Verified},
    };
    if (outcome != nullptr && outcome->FailedAddress)
        json["failed_address"] = *outcome->FailedAddress;
    if (outcome != nullptr && outcome->DifferingBytes)
        json["differing_bytes"] = *outcome->DifferingBytes;
    if (outcome != nullptr && outcome->FailedStatus)
        json["failed_status"] = *outcome->FailedStatus;
    return json;
}

// How the command writes and checks each region, in the words of a sanitization record.
TJson MethodJson(const TErasureReport &report) {
    if (report.Command == "restore")
        return {{"name", "restore"},
                {"passes", {"image"}},
                {"verification", "each region read back after its write and compared with the image"}};
    TJson passes = TJson::array();
    for (const TErasePass &pass : ErasePasses)
        passes.push_back(pass.Name);
    return {{"name", "overwrite"},
            {"passes", passes},
            {"verification", "each region read back after its last pass and compared with zeros"}};
}

// The certificate's terms: overwriting with a read-back check is a clear; the method and the
// verification are the method's own texts.
TJson SanitizationJson(const TJson &method) {
    return {{"category", "clear"}, {"method", method["name"]}, {"verification", method["verification"]}};
}

TJson MediaJson(const TErasureReport &report) {
    TJson regions = TJson::array();
    for (const TRegionEntry &entry : RegionTable) {
        if (report.Regions.count(entry.Box) != 0)
            regions.push_back(RegionName(entry.Box));
    }
    return {{"type", "EEPROM"}, {"size_bytes", EEPROMSize}, {"regions", regions}};
}

TJson RegionsJson(const TErasureReport &report) {
    TJson regions = TJson::array();
    for (const TRegionEntry &entry : RegionTable) {
        if (report.Regions.count(entry.Box) == 0)
            continue;
        const auto found = std::find_if(report.Outcomes.begin(), report.Outcomes.end(),
                                        [&](const TRegionOutcome &outcome) { return outcome.Box == entry.Box; });
        regions.push_back(
            OutcomeJson(RegionName(entry.Box), entry.Region, found != report.Outcomes.end() ? &*found : nullptr));
    }
    return regions;
}

// A text the user or the station gave, present only when given.
void AddGiven(TJson &json, const char *key, const std::string &value) {
    if (!value.empty())
        json[key] = value;
}

} // namespace

std::string ReportJson(const TErasureReport &report) {
    const TJson method = MethodJson(report);
    TJson json{
        {"schema", RecordSchema},
        {"record_id", report.RecordId},
        {"program", "vorlix-cli"},
        {"version", VorlixVersion},
        {"command", report.Command},
        {"command_line", report.CommandLine},
        {"host", report.Host},
        // The library's path as the loader reported it, without "." and ".." steps; it is a
        // file name (UTF-8 on Windows, bytes elsewhere), not a device text.
        {"library", std::filesystem::u8path(report.LibraryPath).lexically_normal().u8string()},
        {"device", JsonText(report.DeviceName)},
        {"device_hex", HexBytes(report.DeviceName, THexLetters::Lower)},
        {"serial_text_before", report.SerialTextBefore},
        {"mode_text_before", report.ModeTextBefore},
        {"serial_text_after", report.SerialTextAfter},
        {"mode_text_after", report.ModeTextAfter},
        {"media", MediaJson(report)},
        {"sanitization", SanitizationJson(method)},
        {"method", method},
        {"passes_asked", report.PassesAsked},
        {"start_time", IsoText(report.StartTime)},
    };
    // A started record has no end yet.
    if (report.Result != StartedResult) {
        json["end_time"] = IsoText(report.EndTime);
        json["duration_seconds"] = static_cast<double>(report.DurationMilliseconds) / 1000.0;
        json["exit_status"] = report.ExitStatus;
    }
    json["regions"] = RegionsJson(report);
    json["result"] = report.Result;
    AddGiven(json, "operator", report.Operator);
    AddGiven(json, "verifier", report.Verifier);
    AddGiven(json, "asset_tag", report.AssetTag);
    AddGiven(json, "note", report.Note);
    AddGiven(json, "organisation", report.Organisation);
    AddGiven(json, "location", report.Location);
    if (!report.BackupPath.empty()) {
        json["backup"] = report.BackupPath;
        json["backup_sha256"] = report.BackupSha256;
    }
    if (!report.RestoredFrom.empty()) {
        json["image"] = report.RestoredFrom;
        json["image_path"] = report.RestoredFromPath;
        json["image_sha256"] = report.RestoredFromSha256;
    }
    AddGiven(json, "image_sha256_before", report.ImageSha256Before);
    AddGiven(json, "image_sha256_after", report.ImageSha256After);
    if (report.ModeFixUp)
        json["mode_fixup"] = OutcomeJson("mode", report.ModeFixUp->Region, &*report.ModeFixUp);
    if (!report.FailureLine.empty())
        json["failure"] = report.FailureLine;
    // Texts that are not UTF-8 (file names are bytes, and so may be an operator's note) have
    // each invalid byte replaced; the device name's raw bytes are beside it in hex.
    return json.dump(4, ' ', false, TJson::error_handler_t::replace) + "\n";
}
