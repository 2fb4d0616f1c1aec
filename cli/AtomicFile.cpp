#include "AtomicFile.h"

#include <QFileInfo>
#include <QSaveFile>

bool FileExists(const std::string &path) { return QFileInfo::exists(QString::fromStdString(path)); }

bool IsFolder(const std::string &path) { return QFileInfo(QString::fromStdString(path)).isDir(); }

bool WriteFileAtomically(const std::string &path, const std::string &contents, bool overwrite, std::string &error) {
    if (!overwrite && FileExists(path)) {
        error = path + " exists already (--overwrite replaces it)";
        return false;
    }
    // QSaveFile writes beside the target, syncs the data to disk on commit and renames it over
    // the target; a failure anywhere leaves the target as it was.
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(contents.data(), static_cast<qint64>(contents.size())) != static_cast<qint64>(contents.size())) {
        error = path + ": " + file.errorString().toStdString();
        file.cancelWriting();
        return false;
    }
    // Checked again just before the rename: another program may have made it meanwhile.
    if (!overwrite && FileExists(path)) {
        file.cancelWriting();
        error = path + " exists already (--overwrite replaces it)";
        return false;
    }
    if (!file.commit()) {
        error = path + ": " + file.errorString().toStdString();
        return false;
    }
    return true;
}
