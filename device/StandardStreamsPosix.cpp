#include "device/StandardStreams.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool KeepStandardStreams() {
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free descriptor: this one, as those below it are open by now. Inherited by
        // children as a closed one would not be, which keeps their descriptors safe too.
        const int opened = open("/dev/null", O_RDONLY | O_NOCTTY);
        if (opened < 0)
            return false;
        if (opened != descriptor) {
            dup2(opened, descriptor);
            close(opened);
        }
    }
    return true;
}
