#pragma once

#include <iostream>
#include <ostream>

#include "filters/address_filters.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace lumatrak {

// Report phase: when both dates are set, reports on the stored days from
// startDate to endDate (put in order in place) to the active outputs. The
// link figures are read only for the outputs that show them (the CSV, the
// page, --sessions); a companion file that does not read gets one line on
// `err` and its figures show as not known.
void RunReport(Platform& platform, Settings& settings, const AddressFilters& filters,
               std::ostream& err = std::cerr);

}  // namespace lumatrak
