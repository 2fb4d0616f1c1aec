/*
 * Splits at the last separator, which the folder keeps: "a/b" gives "a/" and "b", "/b" gives "/"
 * and "b", and on Windows "C:x" gives "C:" and "x".
 */
#include "cli/PathParts.h"

void SplitPath(const std::string &path, std::string &folder, std::string &name) {
#ifdef _WIN32
    const std::size_t separator = path.find_last_of("/\\:");
#else
    const std::size_t separator = path.rfind('/');
#endif
    if (separator == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = separator == 0 ? path.substr(0, 1) : path.substr(0, separator + 1);
        name = path.substr(separator + 1);
    }
}
