// Preloaded into vorlix-cli by the tests (LD_PRELOAD): records, in order, every fsync,
// fdatasync and rename the program makes, each with the full path of what it acted on, to the
// file named by VORLIX_TEST_FILE_CALLS; so that a test can see that each temporary file was
// synced before it got its final name. With VORLIX_TEST_CORRUPT_READBACK set, a read of a
// temporary file at offset 0 comes back with its first byte flipped, as a disk that lost the
// write would give it.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

// The next definition of name (the C library's), stored into the function pointer at target.
static void Next(const char *name, void *target, size_t size) {
    void *found = dlsym(RTLD_NEXT, name);
    memcpy(target, &found, size);
}

static void FdPath(int fd, char *path, size_t size) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, size - 1);
    path[length > 0 ? length : 0] = '\0';
}

static void AtPath(int folder, const char *name, char *path, size_t size) {
    if (name[0] == '/' || folder == AT_FDCWD) {
        if (snprintf(path, size, "%s", name) >= (int)size)
            path[0] = '\0';
        return;
    }
    char base[PATH_MAX];
    FdPath(folder, base, sizeof base);
    if (snprintf(path, size, "%s/%s", base, name) >= (int)size)
        path[0] = '\0';
}

static void Record(const char *call, const char *first, const char *second) {
    const char *log = getenv("VORLIX_TEST_FILE_CALLS");
    if (log == NULL || *log == '\0')
        return;
    const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    char line[3 * PATH_MAX];
    const int length = snprintf(line, sizeof line, "%s %s%s%s\n", call, first, second ? " " : "", second ? second : "");
    if (length > 0 && write(fd, line, (size_t)length) < 0)
        line[0] = '\0';
    close(fd);
}

static void RecordFd(const char *call, int fd) {
    char path[PATH_MAX];
    FdPath(fd, path, sizeof path);
    Record(call, path, NULL);
}

int fsync(int fd) {
    static int (*real)(int);
    if (real == NULL)
        Next("fsync", &real, sizeof real);
    RecordFd("fsync", fd);
    return real(fd);
}

int fdatasync(int fd) {
    static int (*real)(int);
    if (real == NULL)
        Next("fdatasync", &real, sizeof real);
    RecordFd("fdatasync", fd);
    return real(fd);
}

static void RecordRename(int fromFolder, const char *from, int toFolder, const char *to) {
    char fromPath[PATH_MAX], toPath[PATH_MAX];
    AtPath(fromFolder, from, fromPath, sizeof fromPath);
    AtPath(toFolder, to, toPath, sizeof toPath);
    Record("rename", fromPath, toPath);
}

int rename(const char *from, const char *to) {
    static int (*real)(const char *, const char *);
    if (real == NULL)
        Next("rename", &real, sizeof real);
    RecordRename(AT_FDCWD, from, AT_FDCWD, to);
    return real(from, to);
}

int renameat(int fromFolder, const char *from, int toFolder, const char *to) {
    static int (*real)(int, const char *, int, const char *);
    if (real == NULL)
        Next("renameat", &real, sizeof real);
    RecordRename(fromFolder, from, toFolder, to);
    return real(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned flags) {
    static int (*real)(int, const char *, int, const char *, unsigned);
    if (real == NULL)
        Next("renameat2", &real, sizeof real);
    RecordRename(fromFolder, from, toFolder, to);
    return real(fromFolder, from, toFolder, to, flags);
}

// A hard link is the fallback rename where renameat2 is missing.
int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags) {
    static int (*real)(int, const char *, int, const char *, int);
    if (real == NULL)
        Next("linkat", &real, sizeof real);
    RecordRename(fromFolder, from, toFolder, to);
    return real(fromFolder, from, toFolder, to, flags);
}

static int IsTemporary(int fd) {
    char path[PATH_MAX];
    FdPath(fd, path, sizeof path);
    const char *name = strrchr(path, '/');
    const size_t length = strlen(path);
    return name != NULL && strncmp(name + 1, ".vorlix-", 8) == 0 && length > 4 &&
           strcmp(path + length - 4, ".tmp") == 0;
}

static ssize_t Corrupted(int fd, void *buffer, ssize_t got, off_t offset) {
    const char *corrupt = getenv("VORLIX_TEST_CORRUPT_READBACK");
    if (got > 0 && offset == 0 && corrupt != NULL && *corrupt != '\0' && IsTemporary(fd))
        ((unsigned char *)buffer)[0] ^= 0xFF;
    return got;
}

ssize_t pread(int fd, void *buffer, size_t count, off_t offset) {
    static ssize_t (*real)(int, void *, size_t, off_t);
    if (real == NULL)
        Next("pread", &real, sizeof real);
    return Corrupted(fd, buffer, real(fd, buffer, count, offset), offset);
}

ssize_t pread64(int fd, void *buffer, size_t count, off_t offset) {
    static ssize_t (*real)(int, void *, size_t, off_t);
    if (real == NULL)
        Next("pread64", &real, sizeof real);
    return Corrupted(fd, buffer, real(fd, buffer, count, offset), offset);
}
