/*
 * Checks a folder of JSON reports against its hash-chained journal and prints one line for each
 * problem, then one line for each note, then a summary. It walks the journal's lines in order. For
 * each line it checks that the line's "previous" equals the SHA-256 of the line before it, and
 * that the report the line names exists and hashes to the digest the line records. It then lists
 * the folder's *.json files and flags any the journal does not name. The journal file and the
 * batch list are skipped, and an unfinished report is only a note. The exit status is done only
 * when there is no problem and stdout was written.
 */
#include "cli/Commands.h"
#include "cli/ConsoleOutput.h"
#include "cli/ExitStatus.h"
#include "cli/FileSystem.h"
#include "cli/RecordJournal.h"
#include "cli/Sha256.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

namespace {

using TJson = nlohmann::json;

// Far beyond any report; a bigger file is read as far as this and so differs.
constexpr std::size_t ReportSizeLimit = 16u << 20;

// The *.json files of the folder, by name, in name order.
bool ReportNames(const std::string &folder, std::vector<std::string> &names, std::string &error) {
    std::error_code code;
    // The loop stops at the first iteration error, and the error is checked after the loop, so a
    // folder that cannot be fully listed is refused rather than checked in part.
    for (std::filesystem::directory_iterator entry(std::filesystem::u8path(folder), code), end; !code && entry != end;
         entry.increment(code)) {
        const std::string name = entry->path().filename().u8string();
        // The size test skips a file named just ".json", which has no name before its extension.
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0)
            names.push_back(name);
    }
    if (code) {
        error = folder + ": " + code.message();
        return false;
    }
    // Directory iteration order is unspecified, so the names are sorted to make the output the
    // same on every run.
    std::sort(names.begin(), names.end());
    return true;
}

std::string LineName(std::size_t number) { return "line " + std::to_string(number); }

// A name a journal line may give: a file of the folder itself, never a path out of it.
bool PlainFileName(const std::string &name) {
    // The name must have no directory part and no '/', '\\' or ':', so a journal line naming
    // "../x.json" or "sub/x.json" is a problem rather than a file read outside the folder.
    return !name.empty() && name != "." && name != ".." && FileNameOf(name) == name &&
           name.find_first_of("/\\:") == std::string::npos;
}

std::string SchemaOf(const TJson &json) {
    // A non-object, or a missing or non-string "schema", gives an empty string.
    return json.is_object() && json.contains("schema") && json["schema"].is_string() ? json["schema"].get<std::string>()
                                                                                     : std::string();
}

bool Unfinished(const TJson &json) {
    return json.is_object() && json.contains("result") && json["result"] == "started";
}

} // namespace

int RunCheckRecords(const TCheckRecordsOptions &options) {
    const std::string &folder = options.Folder;
    std::error_code code;
    if (!std::filesystem::is_directory(std::filesystem::u8path(folder), code)) {
        std::fprintf(stderr, "vorlix-cli: check-records: %s: no such folder\n", folder.c_str());
        return ExitUsage;
    }
    std::vector<std::string> names;
    std::string error;
    if (!ReportNames(folder, names, error)) {
        std::fprintf(stderr, "vorlix-cli: check-records: %s\n", error.c_str());
        return ExitUsage;
    }
    // A journal that cannot be read is a failure (1), not a usage error, because the folder itself
    // exists.
    const TJournal journal = ReadJournal(folder);
    if (!journal.Error.empty()) {
        std::fprintf(stderr, "vorlix-cli: check-records: %s\n", journal.Error.c_str());
        return ExitFailed;
    }

    std::vector<std::string> problems;
    std::vector<std::string> notes;
    // The chain: each line holds the digest of the one before it.
    std::string previous = NoPreviousLine;
    // Names of reports that valid journal lines name; the folder pass below uses this set so that
    // a report already reported missing or changed is not also reported as not in the journal.
    std::set<std::string> journalled;
    // The chain is checked for every line, valid or not.
    for (const TJournalLine &line : journal.Lines) {
        if (line.Torn)
            problems.push_back(LineName(line.Number) + ": torn (no newline at its end; nothing was appended after it)");
        if (!line.Valid)
            problems.push_back(LineName(line.Number) + ": not a journal line");
        else if (line.Previous != previous)
            problems.push_back(LineName(line.Number) + ": the chain breaks here: its \"previous\" is not " +
                               (line.Number == 1 ? std::string("64 zeros, as a first line's is")
                                                 : "the SHA-256 of line " + std::to_string(line.Number - 1)) +
                               " (a line before it was changed or deleted)");
        // The next line is compared with the digest of this line's actual text, even when this
        // line is invalid or broke the chain, so one altered line yields a problem at itself and
        // the next line still checks normally.
        previous = Sha256Hex(line.Text);
        if (!line.Valid)
            continue;
        if (!PlainFileName(line.Record)) {
            problems.push_back(LineName(line.Number) + ": names " + line.Record + ", which is no file of this folder");
            continue;
        }
        journalled.insert(line.Record);
        // The same size limit as the folder pass, so a report past the limit hashes only its first
        // 16 MiB and shows as changed.
        const TFileRead report = ReadRegularFile(PathInFolder(folder, line.Record), ReportSizeLimit);
        if (!report.Read)
            problems.push_back(LineName(line.Number) + ": " + line.Record + " is missing (" + report.Error + ")");
        else if (Sha256Hex(report.Bytes) != line.Sha256)
            problems.push_back(line.Record + ": changed (its SHA-256 is not the one " + LineName(line.Number) +
                               " of the journal holds)");
    }

    std::size_t records = 0;
    for (const std::string &name : names) {
        if (name == JournalFileName)
            continue;
        const TFileRead file = ReadRegularFile(PathInFolder(folder, name), ReportSizeLimit);
        // Parsing without exceptions turns bad JSON into a discarded value, and an unreadable file
        // gives null; both have an empty schema, so they still count as records and must be
        // journalled.
        const TJson json = file.Read ? TJson::parse(file.Bytes, nullptr, false) : TJson();
        // The batch's list is replaced after each unit: it is no record of the journal.
        if (SchemaOf(json) == BatchRecordSchema)
            continue;
        // Counts every *.json except the journal and the batch list, whether journalled or not.
        ++records;
        if (journalled.count(name) != 0)
            continue;
        // An unfinished report goes to the notes, which do not change the exit status.
        if (Unfinished(json))
            notes.push_back(name + ": unfinished (its result is \"started\": the run never ended, so it has no "
                                   "journal line)");
        else
            problems.push_back(name + ": not in the journal");
    }

    std::string text;
    for (const std::string &line : problems)
        text += line + "\n";
    for (const std::string &line : notes)
        text += line + "\n";
    // For example, three journalled reports and a three-line journal print "3 records, journal of
    // 3 lines: all hold.".
    text += std::to_string(records) + (records == 1 ? " record, " : " records, ") +
            (journal.Exists ? "journal of " + std::to_string(journal.Lines.size()) +
                                  (journal.Lines.size() == 1 ? " line" : " lines")
                            : std::string("no journal")) +
            ": " +
            (problems.empty() ? std::string("all hold.")
                              : std::to_string(problems.size()) + (problems.size() == 1 ? " problem." : " problems.")) +
            "\n";
    WriteOut(text);
    // A report that all holds still fails if stdout could not be written.
    return problems.empty() && !OutputFailed() ? ExitDone : ExitFailed;
}
