/*
 * Loads two sorted pattern lists and tests node addresses against them by lookup. Loading must
 * come before testing, since an empty list drops nothing. An address that both lists match is
 * dropped.
 */
#include "filters/address_filters.h"

#include "filters/address_list_file.h"

namespace lumatrak {

void LoadAddressFilters(FileSystem& fs, const Settings& settings, AddressFilters& filters) {
  if (settings.exclusiveListFile != "NONE") {
    LoadAddressList(fs, settings.exclusiveListFile, filters.exclusiveList);
  }
  if (settings.ignoreListFile != "NONE") {
    LoadAddressList(fs, settings.ignoreListFile, filters.ignoreList);
  }
}

bool MatchesPattern(const NodeAddress& address, const AddressPattern& pattern) {
  if (address.zone != pattern.zone) return false;
  // Fields after a WILDCARD are not compared, so the order of these tests matters.
  if (pattern.net == WILDCARD) return true;
  if (address.net != pattern.net) return false;
  if (pattern.node == WILDCARD) return true;
  if (address.node != pattern.node) return false;
  return pattern.point == WILDCARD || address.point == pattern.point;
}

bool MatchesAnyPattern(const NodeAddress& address, const PatternList& list) {
  if (list.empty()) return false;
  const uint8_t z = address.zone;
  // A pattern with a WILDCARD net always has WILDCARD node and point.
  if (list.contains({z, WILDCARD, WILDCARD, WILDCARD})) return true;
  // A WILDCARD node matches whatever its point says: any entry (z, net, W, *).
  const auto node_wide = list.lower_bound({z, address.net, WILDCARD, 0});
  // The search starts at point 0, so a word 2:5020/ALL.7, kept as (2, 5020, WILDCARD, 7), is found
  // too. The result may belong to a later net or node, hence the checks.
  if (node_wide != list.end() && node_wide->zone == z && node_wide->net == address.net &&
      node_wide->node == WILDCARD) {
    return true;
  }
  // A word without a point, 2:5020/10, is kept with point WILDCARD and matches 2:5020/10.3;
  // 2:5020/10.0 matches point 0 alone.
  return list.contains({z, address.net, address.node, WILDCARD}) ||
         list.contains({z, address.net, address.node, address.point});
}

bool PassesAddressFilters(const NodeAddress& address, const AddressFilters& filters) {
  if (!filters.exclusiveList.empty() && !MatchesAnyPattern(address, filters.exclusiveList)) {
    return false;
  }
  return !MatchesAnyPattern(address, filters.ignoreList);
}

}  // namespace lumatrak
