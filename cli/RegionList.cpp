#include "RegionList.h"

#include "RegionTable.h"

#include <sstream>

namespace {

constexpr const char *Names[] = {"pnp", "bulk", "serial", "user"};

} // namespace

TRegionSet DefaultRegions() { return {TRegionBox::Bulk, TRegionBox::User}; }

const char *RegionName(TRegionBox box) { return Names[static_cast<int>(box)]; }

std::optional<TRegionSet> ParseRegionList(const std::string &list) {
    TRegionSet regions;
    std::istringstream items(list);
    for (std::string item; std::getline(items, item, ',');) {
        bool known = false;
        for (const TRegionEntry &entry : RegionTable) {
            if (item == RegionName(entry.Box)) {
                regions.insert(entry.Box);
                known = true;
            }
        }
        if (!known)
            return std::nullopt;
    }
    if (regions.empty())
        return std::nullopt;
    return regions;
}
