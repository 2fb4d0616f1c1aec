#include "ErasureReport.h"

#include "CliVersion.h"
#include "FileSystem.h"
#include "JsonText.h"
#include "RegionTable.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {

using TJson = nlohmann::json;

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
    if (outcome != nullptr && outcome->FailedStatus)
        json["failed_status"] = *outcome->FailedStatus;
    return json;
}

// The days since 1970-01-01 to a civil date (proleptic Gregorian), for the UTC timestamp
// without the C library's non-reentrant gmtime.
void CivilDate(int64_t days, int64_t &year, unsigned &month, unsigned &day) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

} // namespace

std::string UtcTimestamp() {
    using namespace std::chrono;
    const int64_t seconds = duration_cast<std::chrono::seconds>(system_clock::now().time_since_epoch()).count();
    const int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
    const int64_t ofDay = seconds - days * 86400;
    int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    CivilDate(days, year, month, day);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02u:%02u:%02uZ", static_cast<long long>(year), month, day,
                  static_cast<unsigned>(ofDay / 3600), static_cast<unsigned>(ofDay / 60 % 60),
                  static_cast<unsigned>(ofDay % 60));
    return text;
}

std::string ReportJson(const TErasureReport &report) {
    TJson regions = TJson::array();
    for (const TRegionEntry &entry : RegionTable) {
        if (report.Regions.count(entry.Box) == 0)
            continue;
        const auto found = std::find_if(report.Outcomes.begin(), report.Outcomes.end(),
                                        [&](const TRegionOutcome &outcome) { return outcome.Box == entry.Box; });
        regions.push_back(OutcomeJson(RegionName(entry.Box), entry.Region,
                                      found != report.Outcomes.end() ? &*found : nullptr));
    }
    TJson json{
        {"program", "vorlix-cli"},
        {"version", VorlixVersion},
        {"command", report.Command},
        // The library's path as the loader reported it, without "." and ".." steps; it is a
        // file name (UTF-8 on Windows, bytes elsewhere), not a device text.
        {"library", std::filesystem::u8path(report.LibraryPath).lexically_normal().u8string()},
        {"device", JsonText(report.DeviceName)},
        {"serial_text_before", JsonText(report.SerialTextBefore)},
        {"mode_text_before", JsonText(report.ModeTextBefore)},
        {"serial_text_after", JsonText(report.SerialTextAfter)},
        {"mode_text_after", JsonText(report.ModeTextAfter)},
        {"start_time", report.StartTime},
        {"end_time", report.EndTime},
        {"regions", regions},
        {"result", report.Result},
    };
    if (!report.BackupPath.empty())
        json["backup"] = report.BackupPath;
    if (report.ModeFixUp)
        json["mode_fixup"] = OutcomeJson("mode", report.ModeFixUp->Region, &*report.ModeFixUp);
    if (!report.FailureLine.empty())
        json["failure"] = JsonText(report.FailureLine);
    // A file name that is not UTF-8 (POSIX names are bytes) has each invalid byte replaced.
    return json.dump(4, ' ', false, TJson::error_handler_t::replace) + "\n";
}

std::string DeviceFilePath(const std::string &path, const TErasureReport &report, const char *extension) {
    if (!IsFolder(path))
        return path;
    std::string stamp = report.StartTime;
    stamp.erase(std::remove_if(stamp.begin(), stamp.end(), [](char c) { return c == '-' || c == ':'; }), stamp.end());
    return PathInFolder(path, report.SerialTextBefore + "_" + stamp + extension);
}
