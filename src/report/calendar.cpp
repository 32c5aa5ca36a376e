/*
 * Maps walk years to four-digit years and does the day arithmetic on top of that, so leap days
 * follow the real calendar year.
 */
#include "report/calendar.h"

#include "text/calendar_day.h"

namespace lumatrak {
namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInYear(int walkYear) { return IsLeapYear(IsoYear(walkYear)) ? 366 : 365; }

}  // namespace

int IsoYear(int walkYear) {
  if (walkYear >= 100) return 2000 + (walkYear - 100);
  return walkYear < 69 ? 2000 + walkYear : 1900 + walkYear;
}

int DaysInMonth(int walkYear, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && IsLeapYear(IsoYear(walkYear))) return 29;
  // The month must be 1 to 12, as it indexes the table unchecked.
  return kDays[month - 1];
}

int64_t DaySerial(const DateTriple& walkDate) {
  int64_t serial = 0;
  // For 3/1 of walk year 0 this loop adds nothing; the months give 31 + 29, and the result is 60.
  for (int year = 0; year < walkDate.year; ++year) serial += DaysInYear(year);
  for (int month = 1; month < walkDate.month; ++month) serial += DaysInMonth(walkDate.year, month);
  return serial + walkDate.day - 1;
}

DateTriple NextDay(const DateTriple& walkDate) {
  DateTriple next = walkDate;
  if (next.day < DaysInMonth(next.year, next.month)) {
    ++next.day;
  } else if (next.month < 12) {
    ++next.month;
    next.day = 1;
  } else {
    // The year goes on from 99 to 100, not back to 0, so later days keep larger serials.
    next = {1, 1, static_cast<uint16_t>(next.year + 1)};
  }
  return next;
}

std::string IsoDateText(const DateTriple& walkDate) {
  return CalendarDateText({IsoYear(walkDate.year), walkDate.month, walkDate.day});
}

}  // namespace lumatrak
