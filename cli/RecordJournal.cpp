/*
 * Keeps the hash-chained journal. AppendToJournal opens the journal under its exclusive lock, puts
 * the SHA-256 of the last line that LastLine finds into the new line's "previous", and appends the
 * line whole. ReadJournal reads the whole file under a shared lock and splits it into lines that
 * ParseLine fills in. Each of them holds one TJournalFile for all of its work, so no other program
 * that keeps to the lock appends between the reading of the last line and the append.
 */
#include "cli/RecordJournal.h"

#include "cli/FileSystem.h"
#include "cli/JournalFile.h"
#include "cli/Sha256.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace {

using TJson = nlohmann::json;

// The last line's text (without its newline) of a journal of size bytes, read backwards in
// blocks so that a long journal costs no more than its last line. False with the reason.
bool LastLine(TJournalFile &file, uint64_t size, std::string &line, std::string &error) {
    constexpr uint64_t Block = 4096;
    std::string last;
    // Needs size > 0, which AppendToJournal checks first; the last byte alone tells whether the
    // journal ends in a newline.
    if (!file.ReadAt(size - 1, 1, last)) {
        error = file.Error();
        return false;
    }
    if (last != "\n") {
        error = "its last line is torn (no newline at its end), perhaps by a crash while it was written; nothing is "
                "appended to it until it is looked at (vorlix-cli check-records names the line)";
        return false;
    }
    // From that newline, start moves down one block at a time until a newline before it is found
    // or the start of the file is reached.
    uint64_t end = size - 1; // the newline that ends the last line
    uint64_t start = end;
    std::string tail;
    while (start > 0) {
        // For start 10000 the block is bytes 5904 to 9999; for start 3000 it is all of bytes 0 to
        // 2999.
        const uint64_t from = start > Block ? start - Block : 0;
        std::string block;
        if (!file.ReadAt(from, static_cast<std::size_t>(start - from), block)) {
            error = file.Error();
            return false;
        }
        const std::size_t newline = block.rfind('\n');
        // The text after the block's last newline begins the last line; a block without a newline
        // is wholly part of it and is put in front of what was read before.
        if (newline != std::string::npos) {
            tail = block.substr(newline + 1) + tail;
            start = from + newline + 1;
            break;
        }
        tail = block + tail;
        start = from;
    }
    // A journal of one line has no earlier newline, so the loop runs down to 0; a file holding
    // only "\n" gives an empty line.
    line = tail;
    return true;
}

std::string RecordIdOf(const std::string &reportBytes) {
    // Parsed without exceptions: a report that is not JSON, or that lacks a string record_id,
    // gives an empty id.
    const TJson report = TJson::parse(reportBytes, nullptr, false);
    if (report.is_object() && report.contains("record_id") && report["record_id"].is_string())
        return report["record_id"].get<std::string>();
    return {};
}

void ParseLine(TJournalLine &line) {
    const TJson json = TJson::parse(line.Text, nullptr, false);
    if (!json.is_object())
        return;
    // When any of the four keys is missing or is not a string, the line keeps Valid false and
    // empty fields.
    for (const char *key : {"record", "record_id", "sha256", "previous"}) {
        if (!json.contains(key) || !json[key].is_string())
            return;
    }
    line.Record = json["record"].get<std::string>();
    line.RecordId = json["record_id"].get<std::string>();
    line.Sha256 = json["sha256"].get<std::string>();
    line.Previous = json["previous"].get<std::string>();
    line.Valid = true;
}

} // namespace

// 64 zeros, the length of a SHA-256 digest in hex.
const std::string NoPreviousLine(64, '0');

std::string FileNameOf(const std::string &path) { return std::filesystem::u8path(path).filename().u8string(); }

std::string FolderOf(const std::string &path) {
    const std::string folder = std::filesystem::u8path(path).parent_path().u8string();
    // A bare file name has an empty parent path, which is taken as the current folder.
    return folder.empty() ? "." : folder;
}

std::string JournalPath(const std::string &folder) { return PathInFolder(folder, JournalFileName); }

std::string JournalFolderProblem(const std::string &journalFolder) {
    if (journalFolder.empty())
        return {};
    const std::string problem = FolderProblem(journalFolder);
    return problem.empty() ? std::string() : "the journal's folder " + journalFolder + ": " + problem;
}

std::string JournalLineText(const std::string &recordFileName, const std::string &recordId, const std::string &sha256,
                            const std::string &previous) {
    // Keys in this order, compact: the line is the record of the journal, read by programs
    // and people alike.
    const nlohmann::ordered_json line{
        {"record", recordFileName}, {"record_id", recordId}, {"sha256", sha256}, {"previous", previous}};
    // The replace handler writes U+FFFD for invalid UTF-8 in a file name rather than throwing.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string AppendToJournal(const std::string &journalFolder, const std::string &reportPath,
                            const std::string &reportBytes) {
    const std::string path = JournalPath(journalFolder.empty() ? FolderOf(reportPath) : journalFolder);
    TJournalFile file;
    if (!file.OpenToAppend(path))
        return file.Error();
    uint64_t size = 0;
    if (!file.Size(size))
        return file.Error();
    // An empty journal chains its first line onto NoPreviousLine.
    std::string previous = NoPreviousLine;
    if (size > 0) {
        std::string lastLine, error;
        if (!LastLine(file, size, lastLine, error))
            return path + ": " + error;
        // The digest covers the last line's text without its newline, the same text that
        // ReadJournal gives as Text.
        previous = Sha256Hex(lastLine);
    }
    const std::string line =
        JournalLineText(FileNameOf(reportPath), RecordIdOf(reportBytes), Sha256Hex(reportBytes), previous) + "\n";
    if (!file.Append(line))
        return file.Error();
    return {};
}

TJournal ReadJournal(const std::string &folder) {
    TJournal journal;
    TJournalFile file;
    if (!file.OpenToRead(JournalPath(folder))) {
        // A missing journal leaves Exists false and no error; any other failure to open counts as
        // a journal that is there but cannot be read.
        if (!file.Missing()) {
            journal.Exists = true;
            journal.Error = file.Error();
        }
        return journal;
    }
    journal.Exists = true;
    uint64_t size = 0;
    std::string bytes;
    // The whole file is read at once while the shared lock is held.
    if (!file.Size(size) || !file.ReadAt(0, static_cast<std::size_t>(size), bytes)) {
        journal.Error = file.Error();
        return journal;
    }
    std::size_t start = 0;
    while (start < bytes.size()) {
        TJournalLine line;
        line.Number = journal.Lines.size() + 1;
        const std::size_t newline = bytes.find('\n', start);
        // Only the final piece can lack a newline; a file that ends in a newline yields no empty
        // last line, because the loop stops at the end of bytes.
        line.Torn = newline == std::string::npos;
        line.Text = bytes.substr(start, line.Torn ? std::string::npos : newline - start);
        ParseLine(line);
        journal.Lines.push_back(line);
        start = line.Torn ? bytes.size() : newline + 1;
    }
    return journal;
}

// When a file name appears on more than one line, the first valid one is returned.
const TJournalLine *JournalLineOf(const TJournal &journal, const std::string &recordFileName) {
    for (const TJournalLine &line : journal.Lines) {
        if (line.Valid && line.Record == recordFileName)
            return &line;
    }
    return nullptr;
}
