#pragma once

// Where a station keeps its settings when --station is not given, one file per platform:
// $XDG_CONFIG_HOME/vorlix/station.json (else ~/.config/vorlix/station.json) on Linux,
// %APPDATA%\Vorlix\station.json on Windows. Empty when the system names no such folder.

#include <string>

std::string DefaultStationSettingsPath();
