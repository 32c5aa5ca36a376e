#pragma once

#include <string>
#include <vector>

#include "report/report_model.h"

namespace lumatrak {

// The order of the page's links table: the links that have gone quiet
// first (most days since last seen; none seen in the range before all),
// then those whose sessions failed most (by share of the known sessions,
// then by count), the rest in address order. Indexes into model.systems.
std::vector<size_t> LinksInTroubleOrder(const ReportModel& model);

// Days from the day last seen to the report's end day (its last readable
// day); -1 for a system not seen in the range.
int64_t DaysSinceSeen(const SystemLinks& links, const DateTriple& end);

// The page's links section (the table, then the chart of failed sessions
// by reason); empty when the model holds no link figures.
std::string LinksSectionHtml(const ReportModel& model);

}  // namespace lumatrak
