#pragma once

// The regions named on the command line: "pnp", "bulk", "serial", "user", comma-separated.

#include "eeprom/Panes.h"

#include <optional>
#include <set>
#include <string>

using TRegionSet = std::set<TRegionBox>;

// The window's default boxes: bulk area and user area.
TRegionSet DefaultRegions();
// Nothing for an unknown or empty name, or an empty list.
std::optional<TRegionSet> ParseRegionList(const std::string &list);
// The same, with the item that is not a region's name in badItem ("" for an empty item).
std::optional<TRegionSet> ParseRegionList(const std::string &list, std::string &badItem);
// "--regions: unknown region 'firmware' (the regions are pnp, bulk, serial, user)".
std::string RegionListError(const std::string &badItem);
// "pnp", "bulk", "serial" or "user".
const char *RegionName(TRegionBox box);
