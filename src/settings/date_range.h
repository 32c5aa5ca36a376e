#pragma once

#include <string_view>
#include <utility>

#include "platform/clock.h"
#include "text/date.h"

namespace lumatrak {

// Two days of the calendar, start not after end.
struct CalendarRange {
  CalendarDate start;
  CalendarDate end;
};

// The range --range names (one of kRangeValues, any case), counted from
// today: weeks run Monday to Sunday, and this-month and this-year end today.
// Throws UsageError for any other name.
CalendarRange NamedRange(std::string_view name, const CalendarDate& today);

// The years the store can tell apart: two-digit years, a hundred of them.
inline constexpr int kStoreYears = 100;

// The range as the report's two-digit dates: the start's year modulo 100,
// and the end's year as many years after it as in the calendar (so above 99
// after a new century), which the report walks in calendar order. Throws
// UsageError when the end lies kStoreYears years or more after the start.
std::pair<DateTriple, DateTriple> StoreRange(const CalendarRange& range);

// The date with its year modulo 100.
DateTriple TwoDigitDate(const CalendarDate& date);

}  // namespace lumatrak
