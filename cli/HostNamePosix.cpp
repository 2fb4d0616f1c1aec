/*
 * Asks gethostname for the name, keeping the zeroed last byte as its terminator.
 */
#include "cli/HostName.h"

#include <unistd.h>

std::string HostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}
