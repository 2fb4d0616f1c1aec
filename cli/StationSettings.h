#pragma once

// The settings of an erasure station: a small JSON object of optional texts that every record
// made there carries (the organisation and the location), the operator when --operator is not
// given, and the folder the station keeps its journal in. Read from --station FILE, else from
// the system's default place (StationSettingsPath.h); a missing default file is no settings.

#include <optional>
#include <string>

struct TStationSettings {
    std::string Path; // the file read; empty: none
    std::string Organisation;
    std::string Location;
    std::string Operator;
    std::string JournalFolder;
};

// Parses the text of a station file named path. An unknown key, a value that is not a string,
// or a text that is not one JSON object is refused: nothing, and problem holds
// "<path>: <field>: <reason>" (or "<path>: <reason>" for the file as a whole).
std::optional<TStationSettings> ParseStationSettings(const std::string &path, const std::string &text,
                                                     std::string &problem);

// Reads the station file: the given one (which must exist), else the default place's when it
// is there. Nothing, with the problem, when the file is refused or cannot be read.
std::optional<TStationSettings> LoadStationSettings(const std::string &givenPath, std::string &problem);
