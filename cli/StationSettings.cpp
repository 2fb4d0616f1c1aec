/*
 * Reads a station's settings. LoadStationSettings picks the given path or the default one, reads
 * at most one byte past the size limit, and hands the text to ParseStationSettings. That fills the
 * four text fields of TStationSettings through Field and refuses the whole file at the first bad
 * key or value.
 */
#include "cli/StationSettings.h"

#include "cli/FileSystem.h"
#include "cli/StationSettingsPath.h"

#include <nlohmann/json.hpp>

namespace {

// A station file is a few lines; anything larger is not one.
constexpr std::size_t StationFileLimit = 64 * 1024;

// Maps a JSON key to the settings member it sets; gives nullptr for any other key.
std::string *Field(TStationSettings &settings, const std::string &key) {
    if (key == "organisation")
        return &settings.Organisation;
    if (key == "location")
        return &settings.Location;
    if (key == "operator")
        return &settings.Operator;
    if (key == "journal_folder")
        return &settings.JournalFolder;
    return nullptr;
}

} // namespace

std::optional<TStationSettings> ParseStationSettings(const std::string &path, const std::string &text,
                                                     std::string &problem) {
    // With exceptions off, text that is not JSON comes back as a discarded value rather than a
    // throw.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        problem = path + ": " + (json.is_discarded() ? "not valid JSON" : "not a JSON object");
        return std::nullopt;
    }
    TStationSettings settings;
    settings.Path = path;
    for (const auto &[key, value] : json.items()) {
        std::string *field = Field(settings, key);
        if (field == nullptr) {
            problem = path + ": " + key + ": not a setting of a station (organisation, location, operator, " +
                      "journal_folder)";
            return std::nullopt;
        }
        if (!value.is_string()) {
            problem = path + ": " + key + ": not a string";
            return std::nullopt;
        }
        *field = value.get<std::string>();
    }
    return settings;
}

std::optional<TStationSettings> LoadStationSettings(const std::string &givenPath, std::string &problem) {
    const std::string path = givenPath.empty() ? DefaultStationSettingsPath() : givenPath;
    // No default place, or a default file that is not there, means empty settings. A given path is
    // read even when it is missing, so its absence is reported.
    if (path.empty() || (givenPath.empty() && PathKind(path) == TPathKind::Missing))
        return TStationSettings{};
    const TFileRead file = ReadRegularFile(path, StationFileLimit + 1);
    if (!file.Read) {
        problem = path + ": " + file.Error;
        return std::nullopt;
    }
    if (file.Bytes.size() > StationFileLimit) {
        problem = path + ": larger than a station file (64 KiB)";
        return std::nullopt;
    }
    return ParseStationSettings(path, file.Bytes, problem);
}
