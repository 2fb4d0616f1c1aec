/*
 * Turns a comma-separated --regions value into a set of region boxes and back into names. Each
 * item is matched against the name of every box in RegionTable, and the first unmatched or empty
 * item is handed back for RegionListError to word.
 */
#include "cli/RegionList.h"

#include "eeprom/RegionTable.h"

#include <sstream>

namespace {

// RegionName indexes this by the box's numeric value, so the order here must follow TRegionBox's.
constexpr const char *Names[] = {"pnp", "bulk", "serial", "user"};

} // namespace

TRegionSet DefaultRegions() { return {TRegionBox::Bulk, TRegionBox::User}; }

const char *RegionName(TRegionBox box) { return Names[static_cast<int>(box)]; }

std::optional<TRegionSet> ParseRegionList(const std::string &list) {
    std::string badItem;
    return ParseRegionList(list, badItem);
}

std::string RegionListError(const std::string &badItem) {
    return (badItem.empty() ? std::string("--regions: an empty item") : "--regions: unknown region '" + badItem + "'") +
           " (the regions are pnp, bulk, serial, user)";
}

std::optional<TRegionSet> ParseRegionList(const std::string &list, std::string &badItem) {
    badItem.clear();
    TRegionSet regions;
    std::istringstream items(list);
    // A repeated name adds nothing to the set. In "bulk,,user" the middle item is empty, matches
    // no name and leaves badItem empty.
    for (std::string item; std::getline(items, item, ',');) {
        bool known = false;
        for (const TRegionEntry &entry : RegionTable) {
            if (item == RegionName(entry.Box)) {
                regions.insert(entry.Box);
                known = true;
            }
        }
        if (!known) {
            badItem = item;
            return std::nullopt;
        }
    }
    // "" and "bulk," end in an empty item too.
    if (regions.empty() || list.empty() || list.back() == ',')
        return std::nullopt;
    return regions;
}
