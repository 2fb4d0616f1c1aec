#include "cli/CliMain.h"
#include "cli/ExitStatus.h"
#include "cli/WideText.h"
#include "device/StandardStreams.h"

// The wide entry point (linked with -municode): the C runtime splits the wide command line, so
// names outside the ANSI code page come through, and nothing beyond the runtime is loaded for it.
int wmain(int argc, wchar_t **argv) {
    if (!KeepStandardStreams())
        return ExitFailed;
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(Utf8Text(argv[i]));
    return CliMain(arguments);
}
