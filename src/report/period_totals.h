#pragma once

#include <cstddef>
#include <vector>

#include "report/day_totals.h"

namespace lumatrak {

// Sums of a range's days (in date order) per calendar month, dated the
// month's first day, and per year, dated January 1; in date order, only
// periods that hold a day.
std::vector<DayTotals> TotalsByMonth(const std::vector<DayTotals>& days);
std::vector<DayTotals> TotalsByYear(const std::vector<DayTotals>& days);

// The `count` days with the most bytes sent and received, busiest first;
// of two equally busy days the earlier comes first.
std::vector<DayTotals> BusiestDays(const std::vector<DayTotals>& days, size_t count);

}  // namespace lumatrak
