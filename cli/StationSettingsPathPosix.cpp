#include "cli/StationSettingsPath.h"

#include <cstdlib>

std::string DefaultStationSettingsPath() {
    // An XDG_CONFIG_HOME that is not absolute is ignored, as the base directory rules say.
    if (const char *config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
        return std::string(config) + "/vorlix/station.json";
    if (const char *home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return std::string(home) + "/.config/vorlix/station.json";
    return {};
}
