#pragma once

// Where a command will leave a file (a backup, a report, a dump), checked before the device is
// touched, and the files a folder gets: named uniquely, never over an existing name.

#include "cli/AtomicFile.h"

#include <string>

struct TDestination {
    std::string Option;  // "--backup", "--report", "--output", for the messages
    std::string Path;    // as given, byte for byte
    bool Folder = false; // one file per device is made in it
    // For a file: an existing regular file may be replaced (a named dump, --backup with
    // --overwrite); a report never replaces one.
    TReplace Replace = TReplace::Never;
    // "-" names stdout (a report, printed once finished); where it may not (a backup, which is
    // read back from disk), "-" is refused.
    bool StandardOutputAllowed = false;
};

// The destination is "-", stdout.
bool ToStandardOutput(const TDestination &destination);

// Empty when destination can be written; otherwise the message that refuses the request.
// A path ending in '/' and an existing folder are folders: the folder must take new files
// (with --repeat only a folder is accepted). A file's folder must exist and take new files;
// what exists under the file's name must be a regular file (never a link, a device node or a
// FIFO, on Windows a DOS device name), and is refused unless it may be replaced (a read-only
// file never is).
std::string CheckDestination(TDestination &destination, bool folderOnly = false);

// Empty unless the two name the same file (the same name in the same folder, however it is
// spelt); folders are the same place for both without harm, as their file names differ.
std::string SameFileProblem(const TDestination &a, const TDestination &b);

// The name of a device's file in a folder, without the extension: the serial text, the
// command and the start time to the millisecond, "5A17-0C93-21E4-7B08_erase_20261216T135007.123Z".
std::string DeviceFileStem(const std::string &serialText, const std::string &command, const std::string &compactTime);

struct TWrittenFile {
    TFileWrite Write;
    std::string Path; // the name it got
};

// Writes contents to the destination: a file under its name, or in a folder a new file named
// stem + extension, or stem-2 + extension and so on where a name is taken, never replacing one.
TWrittenFile WriteDestination(const TDestination &destination, const std::string &stem, const std::string &extension,
                              const std::string &contents, bool readBack);
