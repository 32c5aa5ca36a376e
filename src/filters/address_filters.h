#pragma once

#include "filters/address_pattern.h"
#include "filters/pattern_list.h"
#include "platform/file_system.h"
#include "settings/settings.h"
#include "store/node_address.h"

namespace lumatrak {

// The two address lists that narrow the report; both empty until loaded.
struct AddressFilters {
  PatternList exclusiveList;
  PatternList ignoreList;
};

// Loads the exclusive list, then the ignore list, each only when its
// setting is not "NONE". A list file that cannot be opened leaves its list
// empty; a read error throws FatalIoError.
void LoadAddressFilters(FileSystem& fs, const Settings& settings, AddressFilters& filters);

// Whether the address falls under the pattern: same zone, and each field down
// to the first WILDCARD equal.
bool MatchesPattern(const NodeAddress& address, const AddressPattern& pattern);

// Whether some entry of the list matches the address. Looks up the four
// patterns that can match instead of trying every entry.
bool MatchesAnyPattern(const NodeAddress& address, const PatternList& list);

// Whether the report keeps the system: matched by a non-empty exclusive list
// (an empty one restricts nothing) and by no entry of the ignore list.
bool PassesAddressFilters(const NodeAddress& address, const AddressFilters& filters);

}  // namespace lumatrak
