/*
 * Re-splits the wide command line with CommandLineToArgvW and converts each argument to UTF-8;
 * when that call fails, argv's own bytes are returned unchanged.
 */
#include "ProgramArguments.h"

#include "WideText.h"

#include <windows.h>

#include <shellapi.h>

std::vector<std::string> ProgramArguments(int argc, char **argv) {
    int count = 0;
    LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return {argv, argv + argc};
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(Utf8Text(wide[i]));
    LocalFree(wide);
    return arguments;
}
