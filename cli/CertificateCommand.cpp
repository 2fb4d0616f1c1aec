/*
 * Makes an HTML certificate from a finished run's JSON report. RunCertificate reads the report
 * with a size limit and parses it, and RecordProblem checks every field whose presence or type the
 * certificate relies on. When the journal in the report's folder lists the report, its SHA-256
 * must match the bytes read. The page is then written to the --output destination. The builders
 * after RecordProblem read fields through Text, which gives empty text for anything absent; the
 * page shows empty values as not recorded. A refusal prints one line on stderr and returns
 * ExitUsage, and a failed write returns ExitFailed.
 */
#include "cli/CertificateHtml.h"
#include "cli/CliVersion.h"
#include "cli/Commands.h"
#include "cli/ConsoleOutput.h"
#include "cli/Destination.h"
#include "cli/DeviceRun.h"
#include "cli/ExitStatus.h"
#include "cli/FileSystem.h"
#include "cli/RecordJournal.h"
#include "cli/Sha256.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace {

using TJson = nlohmann::json;

// The schema must match exactly; another version is refused rather than read.
constexpr const char *RecordSchema = "vorlix-record/1";
// 16 << 20 bytes, 16 MiB, is the limit passed to ReadRegularFile for the report.
constexpr std::size_t ReportSizeLimit = 16u << 20;

// The results of an ended run. "started" is checked on its own so that it gets its own message.
const char *const FinishedResults[] = {"erased", "restored", "failed", "stopped"};

// Empty when the record holds what a certificate is made of, with the types it must have;
// otherwise the first field that does not and why.
std::string RecordProblem(const TJson &record) {
    // The schema is checked first, so a record of another kind is named as that rather than as
    // missing some field.
    if (!record.is_object())
        return "not a JSON object";
    if (!record.contains("schema"))
        return "\"schema\": missing (a record of this version says \"" + std::string(RecordSchema) + "\")";
    if (record["schema"] != RecordSchema)
        return "\"schema\": " + record["schema"].dump() + ", not \"" + RecordSchema + "\"";
    // These keys are required, and each must be a string.
    for (const char *key :
         {"record_id", "program", "command", "device", "serial_text_before", "start_time", "result"}) {
        if (!record.contains(key))
            return "\"" + std::string(key) + "\": missing";
        if (!record[key].is_string())
            return "\"" + std::string(key) + "\": not a string";
    }
    if (!record.contains("method") || !record["method"].is_object())
        return "\"method\": missing or not an object";
    for (const char *key : {"name", "verification"}) {
        if (!record["method"].contains(key) || !record["method"][key].is_string())
            return "\"method\": \"" + std::string(key) + "\": missing or not a string";
    }
    if (!record.contains("regions") || !record["regions"].is_array())
        return "\"regions\": missing or not an array";
    // These keys may be absent, but when present each must be a string; Text would otherwise
    // quietly show a wrong type as empty.
    for (const char *key : {"serial_text_after", "end_time", "operator", "verifier", "asset_tag", "note",
                            "organisation", "location", "failure"}) {
        if (record.contains(key) && !record[key].is_string())
            return "\"" + std::string(key) + "\": not a string";
    }
    for (const char *key : {"sanitization", "media"}) {
        if (record.contains(key) && !record[key].is_object())
            return "\"" + std::string(key) + "\": not an object";
    }
    // This is safe to read only because the loop above has confirmed that "result" is a string.
    const std::string result = record["result"].get<std::string>();
    if (result == "started")
        return "its result is \"started\": the run never finished, and only a finished record is certified";
    if (std::find(std::begin(FinishedResults), std::end(FinishedResults), result) == std::end(FinishedResults))
        return "\"result\": \"" + result + "\" is no result of a finished run";
    // end_time is required only now; the optional loop checked only its type.
    if (!record.contains("end_time"))
        return "\"end_time\": missing";
    return {};
}

// A text of the record, or of an object in it; empty when absent or not a text.
std::string Text(const TJson &json, const char *key) {
    // A non-object, a missing key and a non-string value all give empty text, so callers can pass
    // record["method"] or a region without checking first.
    return json.is_object() && json.contains(key) && json[key].is_string() ? json[key].get<std::string>()
                                                                           : std::string();
}

std::string RegionNames(const TJson &regions) {
    std::string names;
    for (const TJson &region : regions) {
        // A region is a bare string or an object with a name, and anything else is skipped.
        // ["boot", {"name": "user"}, 7] gives "boot, user".
        const std::string name = region.is_string() ? region.get<std::string>() : Text(region, "name");
        if (name.empty())
            continue;
        names += (names.empty() ? "" : ", ") + name;
    }
    return names;
}

std::string Media(const TJson &record) {
    const TJson media = record.contains("media") ? record["media"] : TJson();
    if (!media.is_object())
        return {};
    std::string text = Text(media, "type");
    // size_bytes is used only when it is an integer. {"type": "flash", "size_bytes": 4096} gives
    // "flash, 4096 bytes".
    if (media.contains("size_bytes") && media["size_bytes"].is_number_integer())
        text += (text.empty() ? "" : ", ") + std::to_string(media["size_bytes"].get<long long>()) + " bytes";
    return text;
}

std::string Serials(const TJson &record) {
    const std::string before = Text(record, "serial_text_before");
    const std::string after = Text(record, "serial_text_after");
    // Both texts are shown only when they differ. "A1" and "B2" give "A1 (after: B2)", while "A1"
    // and "A1" give "A1".
    if (after.empty() || after == before)
        return before;
    return before + " (after: " + after + ")";
}

// The sanitization's own word where the record has it, the method's otherwise.
std::string Sanitization(const TJson &record, const char *key, const char *methodKey) {
    const std::string own = record.contains("sanitization") ? Text(record["sanitization"], key) : std::string();
    // A null methodKey means no fallback, so a missing sanitization category stays empty;
    // record["method"] exists once the record is validated.
    return !own.empty() || methodKey == nullptr ? own : Text(record["method"], methodKey);
}

// The regions asked: the media's list where the record has one, else the regions' names.
const TJson &Regions(const TJson &record) {
    if (record.contains("media") && record["media"].is_object() && record["media"].contains("regions") &&
        record["media"]["regions"].is_array())
        return record["media"]["regions"];
    // This relies on RecordProblem having confirmed that "regions" exists and is an array.
    return record["regions"];
}

TCertificate Certificate(const TJson &record, const std::string &reportName, const std::string &digest,
                         const std::string &journalLine) {
    TCertificate certificate;
    certificate.Title = "Certificate of Sanitization";
    certificate.Subject =
        Text(record, "device") + ", serial " + Text(record, "serial_text_before") + ": " + Text(record, "result");
    TCertificateSection sanitization{"Sanitization",
                                     {{"Category", Sanitization(record, "category", nullptr)},
                                      {"Method", Sanitization(record, "method", "name")},
                                      {"Verification", Sanitization(record, "verification", "verification")},
                                      {"Result", Text(record, "result")}}};
    // A failure line only where there is one.
    if (!Text(record, "failure").empty())
        sanitization.Fields.push_back({"Failure", Text(record, "failure")});
    // Start and End follow the optional Failure line, so the failure sits next to the result.
    sanitization.Fields.push_back({"Start", Text(record, "start_time")});
    sanitization.Fields.push_back({"End", Text(record, "end_time")});
    // Record id and Report SHA-256 carry true, which sets them in the monospace font on the page.
    certificate.Sections = {
        {"Organisation", {{"Organisation", Text(record, "organisation")}, {"Location", Text(record, "location")}}},
        {"Media",
         {{"Device", Text(record, "device")},
          {"Serial text", Serials(record)},
          {"Media", Media(record)},
          {"Regions", RegionNames(Regions(record))},
          {"Asset tag", Text(record, "asset_tag")}}},
        sanitization,
        {"People",
         {{"Operator", Text(record, "operator")},
          {"Verifier", Text(record, "verifier")},
          {"Note", Text(record, "note")}}},
        {"Record",
         {{"Record id", Text(record, "record_id"), true},
          {"Report file", reportName},
          {"Report SHA-256", digest, true},
          {"Journal", journalLine}}},
    };
    // The page gets one blank signature block for each name here.
    certificate.Signers = {"Operator", "Verifier"};
    certificate.Footer = "Made by vorlix-cli " + std::string(VorlixVersion) + " from " + reportName + " (" +
                         Text(record, "program") + " " + Text(record, "version") + ", " + Text(record, "command") +
                         " on " + Text(record, "host") + ").";
    return certificate;
}

int RefuseRecord(const std::string &path, const std::string &why) {
    std::fprintf(stderr, "vorlix-cli: %s: %s. No certificate was written.\n", path.c_str(), why.c_str());
    return ExitUsage;
}

} // namespace

int RunCertificate(const TCertificateOptions &options) {
    const std::string &path = options.ReportPath;
    const TFileRead file = ReadRegularFile(path, ReportSizeLimit);
    if (!file.Read)
        return RefuseRecord(path, file.Error);
    // With no callback and exceptions off, text that is not JSON gives a discarded value instead
    // of throwing.
    const TJson record = TJson::parse(file.Bytes, nullptr, false);
    if (record.is_discarded())
        return RefuseRecord(path, "not JSON");
    if (const std::string problem = RecordProblem(record); !problem.empty())
        return RefuseRecord(path, problem);

    // The journal beside the report says whether this is the file it recorded.
    const std::string name = FileNameOf(path);
    // The digest covers the exact bytes read and parsed, so it can be compared with the journal's
    // digest for that file.
    const std::string digest = Sha256Hex(file.Bytes);
    const TJournal journal = ReadJournal(FolderOf(path));
    std::string journalLine = "not in a journal";
    // A report that the journal does not list still gets a certificate, marked "not in a journal";
    // a listed report whose digest differs gets none.
    if (const TJournalLine *line = JournalLineOf(journal, name)) {
        if (line->Sha256 != digest)
            return RefuseRecord(path, "changed since line " + std::to_string(line->Number) + " of " +
                                          JournalPath(FolderOf(path)) +
                                          " recorded it (its SHA-256 differs); no certificate is made of a changed "
                                          "record");
        journalLine = std::string(JournalFileName) + ", line " + std::to_string(line->Number);
    }

    // An existing regular file at the output path is replaced.
    TDestination output{"--output", options.OutputPath, false, TReplace::RegularFile};
    if (const std::string problem = CheckDestination(output); !problem.empty())
        return Refuse(problem);
    // The report is described as a destination only so that SameFileProblem can compare it with
    // the output before anything is written.
    const TDestination report{"the report", path, false, TReplace::Never};
    if (const std::string problem = SameFileProblem(report, output); !problem.empty())
        return Refuse(problem);
    // Only a trailing ".json" is cut: "run_7.json" gives "run_7" and so "run_7_certificate" with
    // ".html". A name that is exactly ".json" is kept whole.
    const std::string stem =
        name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0 ? name.substr(0, name.size() - 5) : name;
    const TWrittenFile written = WriteDestination(
        output, stem + "_certificate", ".html", CertificateHtml(Certificate(record, name, digest, journalLine)), false);
    if (!written.Write.Written) {
        std::fprintf(stderr, "vorlix-cli: the certificate could not be written: %s\n", written.Write.Error.c_str());
        return ExitFailed;
    }
    WriteOut("Certificate of " + name + " written to " + written.Path + "\n");
    return OutputFailed() ? ExitFailed : ExitDone;
}
