#pragma once

#include "settings/settings.h"

namespace lumatrak {

// Settles the report's range in the settings: the century window (an end
// year below 10 after a start year above 90 is raised by 100), then the two
// dates in order. False, with nothing to report, unless both dates are set.
bool SettleReportRange(Settings& settings);

}  // namespace lumatrak
