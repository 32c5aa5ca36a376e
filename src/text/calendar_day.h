#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace lumatrak {

// Days of the Gregorian calendar with four-digit years, for dates the user
// types in full and ranges counted from the clock.

// Whether the date is a day of the calendar (2026-02-29 is not).
bool IsCalendarDay(const CalendarDate& date);

// The day `days` after (or, when negative, before) a calendar day.
CalendarDate AddDays(const CalendarDate& date, int days);

// 0 for Monday up to 6 for Sunday.
int DayOfWeek(const CalendarDate& date);

bool IsBefore(const CalendarDate& a, const CalendarDate& b);

// Whether the text is meant as a four-digit-year date: it starts with four
// digits and a "-". No date of the month/day/year form starts so.
bool LooksLikeIsoDate(std::string_view text);

// yyyy-mm-dd (month and day of one or two digits), which must be a day of
// the calendar and the whole text; nullopt otherwise.
std::optional<CalendarDate> ParseIsoDate(std::string_view text);

// "2026-03-07".
std::string CalendarDateText(const CalendarDate& date);

}  // namespace lumatrak
