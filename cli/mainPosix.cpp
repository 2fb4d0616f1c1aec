#include "cli/CliMain.h"
#include "cli/ExitStatus.h"
#include "device/StandardStreams.h"

// POSIX hands the arguments over as bytes: they go on as they are.
int main(int argc, char **argv) {
    if (!KeepStandardStreams())
        return ExitFailed;
    return CliMain({argv, argv + argc});
}
