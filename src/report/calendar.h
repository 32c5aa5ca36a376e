#pragma once

#include <cstdint>
#include <string>

#include "text/date.h"

namespace lumatrak {

// The calendar behind the two-digit years, for outputs that show full dates.
// A walk year is a two-digit year, or 100 to 198 for the years after 99
// (a range of four-digit-year dates reaches up to 99 years past its start).

// The four-digit year of a walk year: 69 to 99 are 1969 to 1999, 0 to 68
// are 2000 to 2068 (the usual pivot for two-digit years), and 100 to 198 are
// 2000 to 2098.
int IsoYear(int walkYear);

// Days of the month in the walk year's four-digit year.
int DaysInMonth(int walkYear, int month);

// Days from January 1 of walk year 0 to the walk date, along the walk:
// years in walk order, each with its four-digit year's calendar. A day past
// the end of its month (2/30) counts on into the next month.
int64_t DaySerial(const DateTriple& walkDate);

// The next calendar day (2/28/97 -> 3/1/97, 12/31/99 -> 1/1/100).
DateTriple NextDay(const DateTriple& walkDate);

// "1994-03-14": the four-digit year and the month and day in two digits.
std::string IsoDateText(const DateTriple& walkDate);

}  // namespace lumatrak
