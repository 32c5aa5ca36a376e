#pragma once

#include <string>
#include <vector>

#include "report/report_model.h"

namespace lumatrak {

// The table that --sessions adds after the text report: an empty line, a
// title, the column header, one line per system the report shows (address
// order) and a totals line, in fixed columns. Each figure is right-aligned
// in its column (a longer one keeps one blank before it); a figure whose
// group no day of the range knows is blank, not 0. Time online is shown as
// the report shows its times.
std::vector<std::string> FormatLinkTable(const ReportModel& model);

}  // namespace lumatrak
