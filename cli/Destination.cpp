/*
 * Checks each destination before any device work and writes files to it afterwards.
 * CheckDestination classifies the path and sets Folder and Made on the destination it is given.
 * WriteDestination reads Folder to choose between one named file and numbered files in a folder.
 * TMadeFolders removes made folders that stayed empty. SameFileProblem relies on Folder having
 * been set by CheckDestination.
 */
#include "cli/Destination.h"

#include "cli/Commands.h"
#include "cli/FileSystem.h"
#include "cli/PathParts.h"

namespace {

bool EndsWithSeparator(const std::string &path) {
#ifdef _WIN32
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
#else
    return !path.empty() && path.back() == '/';
#endif
}

// "reports//" as "reports": what a folder's name names, whether or not a folder is there.
std::string WithoutTrailingSeparators(std::string path) {
    // The size > 1 bound keeps "/" itself, so the root is never trimmed to an empty path.
    while (path.size() > 1 && EndsWithSeparator(path))
        path.pop_back();
    return path;
}

std::string Refusal(const TDestination &destination, const std::string &why) {
    return destination.Option + " " + destination.Path + ": " + why;
}

} // namespace

bool ToStandardOutput(const TDestination &destination) {
    return destination.StandardOutputAllowed && destination.Path == StandardOutputName;
}

std::string CheckDestination(TDestination &destination, bool folderOnly) {
    const std::string &path = destination.Path;
    // With folderOnly, "-" is not stdout and is checked as an ordinary path.
    if (path == StandardOutputName && !folderOnly) {
        if (!destination.StandardOutputAllowed)
            return Refusal(destination, "is read back from disk before the first write, so it goes to a file or a "
                                        "folder, not to stdout");
        return {};
    }
    const TPathKind kind = PathKind(path);
    // A link the user gives for a folder leads to it; only a file's final name is never a link.
    const bool folderLink = kind == TPathKind::Link && FolderProblem(path).empty();
    if (EndsWithSeparator(path) || kind == TPathKind::Folder || folderLink) {
        destination.Folder = true;
        // A folder is made only when neither the path as given nor its trimmed form exists. An
        // existing non-folder under the trimmed name is left to FolderProblem below.
        if (kind == TPathKind::Missing && PathKind(WithoutTrailingSeparators(path)) == TPathKind::Missing) {
            if (const std::string problem = MakeFolder(path); !problem.empty())
                return Refusal(destination, problem);
            // Made lets TMadeFolders remove the folder again if it is still empty.
            destination.Made = true;
        }
        if (const std::string problem = FolderProblem(path); !problem.empty())
            return Refusal(destination, problem);
        return {};
    }
    if (folderOnly)
        return Refusal(destination, "not a folder (with --repeat each device gets its own file in a folder)");
    std::string folder, name;
    SplitPath(path, folder, name);
    if (name == "." || name == "..")
        return Refusal(destination, "not a file name");
    if (const std::string problem = FolderProblem(folder); !problem.empty())
        return Refusal(destination, "its folder " + folder + ": " + problem);
    switch (kind) {
    case TPathKind::Missing:
        return {};
    case TPathKind::RegularFile:
    case TPathKind::ReadOnlyFile:
        // Only the --backup refusal points at --overwrite; every other option gets a flat refusal.
        if (destination.Replace == TReplace::Never)
            return Refusal(destination, destination.Option == "--backup" ? "exists already (--overwrite replaces it)"
                                                                         : "exists already; it is never replaced");
        // Even when replacing is allowed, a read-only file is still refused.
        if (kind == TPathKind::ReadOnlyFile)
            return Refusal(destination, "is read-only; it is never replaced");
        return {};
    case TPathKind::Link:
        return Refusal(destination, "is a link; a link is never written through or replaced");
    default:
        return Refusal(destination, "not a regular file (a device node, FIFO or socket); it is never written to");
    }
}

// Runs at scope end, removing folders made for this run that stayed empty. Destinations holds
// pointers, so each destination must outlive this object.
TMadeFolders::~TMadeFolders() {
    for (const TDestination *destination : Destinations)
        if (destination->Made)
            RemoveEmptyFolder(destination->Path);
}

std::string SameFileProblem(const TDestination &a, const TDestination &b) {
    // Folders, stdout and empty paths never clash; only two file paths reach NameOneFile.
    if (a.Path.empty() || b.Path.empty() || a.Folder || b.Folder || ToStandardOutput(a) || ToStandardOutput(b) ||
        !NameOneFile(a.Path, b.Path))
        return {};
    return a.Option + " and " + b.Option + " name the same file " + b.Path + "; each needs its own";
}

std::string DeviceFileStem(const std::string &serialText, const std::string &command, const std::string &compactTime) {
    return serialText + "_" + command + "_" + compactTime;
}

TWrittenFile WriteDestination(const TDestination &destination, const std::string &stem, const std::string &extension,
                              const std::string &contents, bool readBack) {
    TWrittenFile file;
    if (!destination.Folder) {
        file.Path = destination.Path;
        // A named file uses the destination's own Replace, whereas files in a folder always use
        // TReplace::Never.
        file.Write = WriteFileAtomically(file.Path, contents, destination.Replace, readBack, destination.Access);
        return file;
    }
    // A counter only where the name is taken: units whose serial texts are alike (erased ones
    // all read 0000-0000-0000-0000) finished within the same millisecond still get a file each.
    constexpr int MaxCounter = 1000;
    // With ".json", this tries stem.json, then stem-2.json, up to stem-1000.json. A further name
    // is tried only when the write reports NameTaken. If all 1000 names are taken, the last
    // attempt's result is returned.
    for (int counter = 1; counter <= MaxCounter; ++counter) {
        const std::string name = counter == 1 ? stem + extension : stem + "-" + std::to_string(counter) + extension;
        file.Path = PathInFolder(destination.Path, name);
        file.Write = WriteFileAtomically(file.Path, contents, TReplace::Never, readBack, destination.Access);
        if (!file.Write.NameTaken)
            break;
    }
    return file;
}
