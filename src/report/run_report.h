#pragma once

#include "filters/address_filters.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace lumatrak {

// Report phase: when both dates are set, reports on the stored days from
// startDate to endDate (put in order in place) to the active outputs.
void RunReport(Platform& platform, Settings& settings, const AddressFilters& filters);

}  // namespace lumatrak
