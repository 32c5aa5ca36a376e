#pragma once

#include "platform/file_system.h"
#include "run/settings.h"

namespace lumatrak {

// The two address lists that narrow the report.
struct AddressFilters {};

// Loads the exclusive list, then the ignore list, each only when its
// setting is not "NONE".
void LoadAddressFilters(FileSystem& fs, const Settings& settings, AddressFilters& filters);

}  // namespace lumatrak
