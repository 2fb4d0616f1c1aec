#pragma once

// The journal of finished records: journal.jsonl in the records' folder, one line per finished
// erase or restore report, each line holding the report's file name, its record id, the SHA-256
// of the report file's bytes and the SHA-256 of the line before it (64 zeros for the first), so
// that a report changed, a report deleted and a line deleted or changed are each found later.
// Lines are appended whole under the journal file's lock (cli/JournalFile.h), which several
// programs may share.
//
// A last line without its newline (a crash in the middle of an append) is never chained onto:
// the append is refused, naming the journal, until someone has looked at it (check-records
// names the torn line).

#include <cstddef>
#include <string>
#include <vector>

constexpr const char *JournalFileName = "journal.jsonl";

// The digest the first line's "previous" holds.
extern const std::string NoPreviousLine;

// The journal file in folder.
std::string JournalPath(const std::string &folder);

// Empty when a journal can be kept in journalFolder (empty: beside the report, checked with the
// report's own destination); otherwise the message that refuses the request, before the device
// is touched.
std::string JournalFolderProblem(const std::string &journalFolder);

// One line's text without its newline: {"record":...,"record_id":...,"sha256":...,"previous":...}.
std::string JournalLineText(const std::string &recordFileName, const std::string &recordId, const std::string &sha256,
                            const std::string &previous);

// Appends the line of the finished report written at reportPath with reportBytes to the
// journal in journalFolder (empty: the report's own folder). Empty when done; otherwise why not,
// naming the journal.
std::string AppendToJournal(const std::string &journalFolder, const std::string &reportPath,
                            const std::string &reportBytes);

struct TJournalLine {
    std::size_t Number = 0; // from 1
    std::string Text;       // without its newline
    bool Torn = false;      // the last line, without a newline
    bool Valid = false;     // a JSON object with the four strings
    std::string Record;
    std::string RecordId;
    std::string Sha256;
    std::string Previous;
};

struct TJournal {
    bool Exists = false;
    std::string Error; // the journal is there but could not be read
    std::vector<TJournalLine> Lines;
};

// The journal in folder as it is under its lock.
TJournal ReadJournal(const std::string &folder);

// The line of journal that records the file named recordFileName; nullptr when none does.
const TJournalLine *JournalLineOf(const TJournal &journal, const std::string &recordFileName);

// The file name of a path without its folder, and its folder ("." for a bare name).
std::string FileNameOf(const std::string &path);
std::string FolderOf(const std::string &path);
