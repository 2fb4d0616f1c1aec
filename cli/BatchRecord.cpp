/*
 * Keeps a batch's list on disk as one JSON file. Start creates the file under a new name. Add and
 * Finish each change the in-memory state and then rewrite the whole file through Replace, which
 * writes Contents() atomically over the path that Start chose. Replace relies on path_, which only
 * a successful Start sets.
 */
#include "cli/BatchRecord.h"

#include "cli/CliVersion.h"
#include "cli/Commands.h"
#include "cli/RecordId.h"

#include <nlohmann/json.hpp>

namespace {

using TJson = nlohmann::ordered_json;

// A file the run did not leave is null, and so is its digest.
TJson OrNull(const std::string &text) { return text.empty() ? TJson() : TJson(text); }

} // namespace

std::string TBatchRecord::Contents() const {
    TJson units = TJson::array();
    for (const TDeviceRun &run : units_) {
        // ordered_json keeps the keys in this order in the file, and empty paths and digests
        // become null.
        units.push_back({
            {"serial_text", run.SerialText},
            {"result", run.Result},
            {"exit_status", run.ExitStatus},
            {"report", OrNull(run.ReportPath)},
            {"report_sha256", OrNull(run.ReportSha256)},
            {"backup", OrNull(run.BackupPath)},
            {"backup_sha256", OrNull(run.BackupSha256)},
        });
        // The failure key appears only for a unit that has a failure line.
        if (!run.FailureLine.empty())
            units.back()["failure"] = run.FailureLine;
    }
    TJson json{
        {"schema", BatchRecordSchema}, {"record_id", recordId_},        {"program", "vorlix-cli"},
        {"version", VorlixVersion},    {"start_time", IsoText(start_)},
    };
    // end_time is absent until Finish has set ended_.
    if (ended_)
        json["end_time"] = IsoText(end_);
    json["units"] = units;
    // Invalid UTF-8, say in a serial text, is replaced rather than thrown on, so such bytes cannot
    // stop the record being written.
    return json.dump(4, ' ', false, TJson::error_handler_t::replace) + "\n";
}

std::string TBatchRecord::Start(const TDestination &reportFolder) {
    start_ = UtcNow();
    recordId_ = NewRecordId();
    // An empty id means the random source failed; no file is created then.
    if (recordId_.empty())
        return "the system's random source gave no record id";
    const TWrittenFile file =
        WriteDestination(reportFolder, "batch_" + CompactText(start_), ".json", Contents(), false);
    if (!file.Write.Written)
        return file.Write.Error;
    path_ = file.Path;
    return {};
}

std::string TBatchRecord::Replace() {
    const TFileWrite write = WriteFileAtomically(path_, Contents(), TReplace::RegularFile);
    return write.Written ? std::string() : write.Error;
}

std::string TBatchRecord::Add(const TDeviceRun &run) {
    // The unit stays in memory even if this rewrite fails, so the next successful Replace still
    // lists it.
    units_.push_back(run);
    return Replace();
}

std::string TBatchRecord::Finish() {
    // ended_ is set before Replace, so the rewritten file already carries end_time.
    ended_ = true;
    end_ = UtcNow();
    return Replace();
}
