#include "ErasureReport.h"

#include "AtomicFile.h"
#include "CliVersion.h"
#include "RegionTable.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

QString Text(const std::string &text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

QJsonObject OutcomeJson(const char *name, TEepromRegion region, const TRegionOutcome *outcome) {
    QJsonObject json{
        {"name", name},
        {"first_address", region.Address},
        {"length", region.Length},
        {"passes_written", outcome != nullptr ? outcome->PassesWritten : 0},
        {"verified", outcome != nullptr && outcome->Verified},
    };
    if (outcome != nullptr && outcome->FailedAddress)
        json.insert("failed_address", *outcome->FailedAddress);
    if (outcome != nullptr && outcome->FailedStatus)
        json.insert("failed_status", static_cast<qint64>(*outcome->FailedStatus));
    return json;
}

} // namespace

std::string UtcTimestamp() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
}

std::string ReportJson(const TErasureReport &report) {
    QJsonArray regions;
    for (const TRegionEntry &entry : RegionTable) {
        if (report.Regions.count(entry.Box) == 0)
            continue;
        const auto found = std::find_if(report.Outcomes.begin(), report.Outcomes.end(),
                                        [&](const TRegionOutcome &outcome) { return outcome.Box == entry.Box; });
        regions.append(OutcomeJson(RegionName(entry.Box), entry.Region,
                                   found != report.Outcomes.end() ? &*found : nullptr));
    }
    QJsonObject json{
        {"program", "vorlix-cli"},
        {"version", VorlixVersion},
        {"command", Text(report.Command)},
        {"library", QDir::cleanPath(Text(report.LibraryPath))},
        {"device", Text(report.DeviceName)},
        {"serial_text_before", Text(report.SerialTextBefore)},
        {"mode_text_before", Text(report.ModeTextBefore)},
        {"serial_text_after", Text(report.SerialTextAfter)},
        {"mode_text_after", Text(report.ModeTextAfter)},
        {"start_time", Text(report.StartTime)},
        {"end_time", Text(report.EndTime)},
        {"regions", regions},
        {"result", Text(report.Result)},
    };
    if (!report.BackupPath.empty())
        json.insert("backup", Text(report.BackupPath));
    if (report.ModeFixUp)
        json.insert("mode_fixup", OutcomeJson("mode", report.ModeFixUp->Region, &*report.ModeFixUp));
    if (!report.FailureLine.empty())
        json.insert("failure", Text(report.FailureLine));
    return QJsonDocument(json).toJson(QJsonDocument::Indented).toStdString();
}

std::string DeviceFilePath(const std::string &path, const TErasureReport &report, const char *extension) {
    if (!IsFolder(path))
        return path;
    QString stamp = Text(report.StartTime);
    stamp.remove('-').remove(':');
    const QString name = Text(report.SerialTextBefore) + "_" + stamp + extension;
    return QDir(QString::fromStdString(path)).filePath(name).toStdString();
}
