#pragma once

#include <string>
#include <vector>

#include "report/report_model.h"

namespace lumatrak {

// Each system's last day with traffic or a session that ended OK in the
// whole store, not only the range, and the day the days since count to.
struct StoreLastSeenDays {
  std::vector<DateTriple> days;  // by the index of model.systems; month 0: never
  DateTriple lastStoredDay;      // the last day the store holds
};

// The order of the page's links table: the links that have gone quiet
// first (most days since last seen; none seen in the range before all),
// then those whose sessions failed most (by share of the known sessions,
// then by count), the rest in address order. Indexes into model.systems.
std::vector<size_t> LinksInTroubleOrder(const ReportModel& model,
                                        const StoreLastSeenDays* seen = nullptr);

// Days from the day last seen to the report's end day (its last readable
// day); -1 for a system not seen in the range.
int64_t DaysSinceSeen(const SystemLinks& links, const DateTriple& end);

// The page's links section (the table, then the chart of failed sessions
// by reason); empty when the model holds no link figures. Without `seen`,
// last seen is the range's own.
std::string LinksSectionHtml(const ReportModel& model, const StoreLastSeenDays* seen = nullptr);

}  // namespace lumatrak
