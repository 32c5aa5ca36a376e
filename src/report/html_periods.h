#pragma once

#include <string>

#include "report/report_model.h"

namespace lumatrak {

// The page's summaries over time: the totals per year when the range holds
// days of more than one year, per month when it holds more than one month,
// and the ten busiest days when it holds more than one day; each row with
// bytes sent, received and both, and the sessions that ended OK and failed
// where the days tell them. Empty for a range of one stored day.
std::string PeriodsSectionHtml(const ReportModel& model);

}  // namespace lumatrak
