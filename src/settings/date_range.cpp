/*
 * Turns a range name into calendar days, and calendar days into the two-digit form the report
 * walks. NamedRange works from the given `today` and reads no clock, and StoreRange keeps the
 * distance between the years that a plain modulo would lose.
 */
#include "settings/date_range.h"

#include <cstdint>
#include <string>

#include "platform/name_resolution.h"
#include "settings/usage_error.h"
#include "text/calendar_day.h"

namespace lumatrak {
namespace {

CalendarDate FirstOfMonth(const CalendarDate& date) { return {date.year, date.month, 1}; }

}  // namespace

CalendarRange NamedRange(std::string_view name, const CalendarDate& today) {
  const auto is = [&](const char* candidate) { return EqualsIgnoringCase(name, candidate); };
  if (is("yesterday")) {
    const CalendarDate yesterday = AddDays(today, -1);
    return {yesterday, yesterday};
  }
  if (is("last-week")) {
    // DayOfWeek counts from Monday as 0. On Thursday 1994-03-17 this goes back 3 + 7 days to
    // Monday 03-07, and the week ends on 03-13.
    const CalendarDate monday = AddDays(today, -DayOfWeek(today) - 7);
    return {monday, AddDays(monday, 6)};
  }
  if (is("last-month")) {
    // Stepping back from the first of this month gives the right month length, and in January the
    // December before.
    const CalendarDate last_day = AddDays(FirstOfMonth(today), -1);
    return {FirstOfMonth(last_day), last_day};
  }
  if (is("this-month")) return {FirstOfMonth(today), today};
  if (is("last-year")) return {{today.year - 1, 1, 1}, {today.year - 1, 12, 31}};
  if (is("this-year")) return {{today.year, 1, 1}, today};
  throw UsageError("--range=" + std::string(name) +
                   ": the name must be yesterday, last-week, last-month, this-month, "
                   "last-year or this-year");
}

DateTriple TwoDigitDate(const CalendarDate& date) {
  return {static_cast<uint16_t>(date.month), static_cast<uint16_t>(date.day),
          static_cast<uint16_t>(date.year % 100)};
}

std::pair<DateTriple, DateTriple> StoreRange(const CalendarRange& range) {
  const int years = range.end.year - range.start.year;
  // At a hundred years both ends would share one two-digit year.
  if (years >= kStoreYears) {
    throw UsageError(CalendarDateText(range.start) + " to " + CalendarDateText(range.end) +
                     " spans " + std::to_string(years) +
                     " years; the store tells only a hundred years apart");
  }
  const DateTriple start = TwoDigitDate(range.start);
  DateTriple end = TwoDigitDate(range.end);
  // From 1998-12-20 to 2002-01-10 the years become 98 and 102; the modulo alone would give 2,
  // before the start.
  end.year = static_cast<uint16_t>(start.year + years);
  return {start, end};
}

}  // namespace lumatrak
