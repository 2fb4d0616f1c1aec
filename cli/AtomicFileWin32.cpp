/*
 * Writes a file so that its final name holds either what it held before or all of the new
 * contents. The bytes go to a new temporary file in the target's folder. They are flushed,
 * optionally read back and compared, and only then moved onto the final name. WriteFileAtomically
 * drives the whole path, and WriteAll and ReadsBackAs work on its one open handle. IsRegularFile
 * is checked before writing and, when replacing, again just before the move. Every failure after
 * the temporary file exists goes through one lambda, which closes the handle if it is still open,
 * deletes the temporary file and sets the error.
 */
#include "cli/AtomicFile.h"

#include "cli/WideText.h"
#include "device/ThreadLastError.h"

#include <windows.h>

#include <random>

namespace {

// Turns a Windows error code into the path, a colon and the system's text for that code.
std::string Reason(const std::string &path, DWORD code) { return path + ": " + SystemErrorText(code); }

// The folder part of path, with its separator; empty for a bare name.
std::wstring FolderOf(const std::wstring &path) {
    // A colon counts as a separator too, so "C:out.json" gives the folder "C:". The separator is
    // kept so that a file name can be appended directly.
    const std::size_t separator = path.find_last_of(L"\\/:");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

bool WriteAll(HANDLE file, const std::string &contents) {
    std::size_t done = 0;
    while (done < contents.size()) {
        // Each call asks for at most 2^30 bytes, so the count fits in a DWORD; 3 GiB of contents
        // go out in three calls.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(contents.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, contents.data() + done, chunk, &written, nullptr))
            return false;
        // A call that succeeds but writes nothing would loop forever, so it is reported as a full
        // disk for the caller's GetLastError.
        if (written == 0) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        done += written;
    }
    return true;
}

bool ReadsBackAs(HANDLE file, const std::string &contents, std::string &why) {
    LARGE_INTEGER start{};
    // The writes left the file pointer at the end of the file, and reading continues on the same
    // handle, so the pointer goes back to the start first.
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) {
        why = SystemErrorText(GetLastError());
        return false;
    }
    // One byte more than expected is asked for, so a longer file is caught. For 10 bytes of
    // contents and an 11-byte file, done ends at 11, which is not 10.
    std::string bytes(contents.size() + 1, '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        if (!ReadFile(file, bytes.data() + done, chunk, &got, nullptr)) {
            why = SystemErrorText(GetLastError());
            return false;
        }
        if (got == 0)
            break;
        done += got;
    }
    if (done != contents.size() || bytes.compare(0, done, contents) != 0) {
        why = "reads back as " + std::to_string(done) + " bytes that differ from the " +
              std::to_string(contents.size()) + " written";
        return false;
    }
    return true;
}

// A regular file: neither a folder nor a reparse point (a link or junction), nor a device.
bool IsRegularFile(DWORD attributes) {
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
}

} // namespace

// The TAccess argument is not used on this platform; the temporary file gets FILE_ATTRIBUTE_NORMAL
// and no security descriptor.
TFileWrite WriteFileAtomically(const std::string &path, const std::string &contents, TReplace replace, bool readBack,
                               TAccess) {
    TFileWrite result;
    const std::wstring target = WideText(path);
    // An empty name, or one ending in a separator, names no file; it is refused before anything is
    // created.
    if (target.empty() || target.back() == L'\\' || target.back() == L'/') {
        result.Error = Reason(path, ERROR_DIRECTORY);
        return result;
    }
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    // Only ERROR_FILE_NOT_FOUND counts as a free name; any other failure to read the attributes
    // stops the write.
    if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND) {
        result.Error = Reason(path, GetLastError());
        return result;
    }
    if (exists && replace == TReplace::Never) {
        result.NameTaken = true;
        result.Error = Reason(path, ERROR_FILE_EXISTS);
        return result;
    }
    if (exists && !IsRegularFile(attributes)) {
        result.Error = path + ": not a regular file (a folder, device or link); it was left alone";
        return result;
    }

    // The temporary file sits in the same folder, so that the move is a rename on one volume.
    std::random_device random;
    std::wstring temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    // Up to 100 random names are tried, and only a collision tries again. CREATE_NEW never opens
    // an existing file, and share mode 0 keeps others out while it is written.
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = FolderOf(target) + L".vorlix-" + std::to_wstring(random()) + L".tmp";
        file = CreateFileW(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        result.Error = Reason(path, GetLastError());
        return result;
    }
    // It returns result with Error set, for use as "return fail(...)". The handle is closed only
    // while it is still valid, as the explicit close below marks it invalid.
    const auto fail = [&](const std::string &why) {
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        DeleteFileW(temporary.c_str());
        result.Error = path + ": " + why;
        return result;
    };
    // The bytes are flushed to disk before they are read back and before the name moves.
    if (!WriteAll(file, contents) || !FlushFileBuffers(file))
        return fail(SystemErrorText(GetLastError()));
    std::string why;
    if (readBack && !ReadsBackAs(file, contents, why))
        return fail(why);
    const BOOL closed = CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
    if (!closed)
        return fail(SystemErrorText(GetLastError()));

    // Without MOVEFILE_REPLACE_EXISTING the move fails on an existing name, whatever it is.
    DWORD flags = MOVEFILE_WRITE_THROUGH;
    if (replace == TReplace::RegularFile) {
        // The target is looked at again right before the move, as something other than a regular
        // file may have appeared since the first check.
        const DWORD now = GetFileAttributesW(target.c_str());
        if (now != INVALID_FILE_ATTRIBUTES && !IsRegularFile(now))
            return fail("not a regular file (a folder, device or link); it was left alone");
        flags |= MOVEFILE_REPLACE_EXISTING;
    }
    if (!MoveFileExW(temporary.c_str(), target.c_str(), flags)) {
        const DWORD code = GetLastError();
        // Either code means the name was taken by the time of the move, and NameTaken lets the
        // caller tell that apart from other failures.
        result.NameTaken = code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS;
        return fail(SystemErrorText(code));
    }
    result.Written = true;
    return result;
}
