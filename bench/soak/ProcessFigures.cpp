/*
 * Reports, from Linux /proc files and glibc's allocator statistics, what this process holds at the
 * moment of each call.
 */
#include "bench/soak/ProcessFigures.h"

#include <dirent.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

long ResidentKilobytes() {
    FILE *status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return -1;
    long kilobytes = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            kilobytes = std::strtol(line + 6, nullptr, 10);
    std::fclose(status);
    return kilobytes;
}

long HeapInUseKilobytes() {
    const struct mallinfo2 info = mallinfo2();
    // uordblks counts bytes in ordinary allocations in use and hblkhd bytes in mmapped blocks; the
    // sum is truncated to whole KiB.
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

std::size_t OpenDescriptors() {
    DIR *folder = opendir("/proc/self/fd");
    if (folder == nullptr)
        return 0;
    std::size_t count = 0;
    while (const dirent *entry = readdir(folder))
        if (entry->d_name[0] != '.')
            ++count;
    closedir(folder);
    // Less the one that reads the folder.
    return count - 1;
}
