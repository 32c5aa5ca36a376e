/*
 * Orders days that carry no year: Step infers a new year when a date falls back, and YearOfLastDay
 * ties the last day to a known year.
 */
#include "harvest/binkd_calendar.h"

namespace lumatrak {
namespace {

// 32 exceeds any day number, so months never overlap: Jan 31 gives 63, Feb 1 gives 65.
int Ordinal(MonthDay d) { return d.month * 32 + d.day; }

int LastDayOf(int month) {
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDays[month - 1];
}

}  // namespace

bool IsDayBefore(MonthDay a, MonthDay b) {
  if (b.day > 1) return a.month == b.month && a.day + 1 == b.day;
  const int month = b.month == 1 ? 12 : b.month - 1;
  if (a.month != month) return false;
  // Without a year, both Feb 28 and Feb 29 may end February.
  return a.day == LastDayOf(month) || (month == 2 && a.day == 28);
}

bool BinkdCalendar::Step(MonthDay date) {
  if (!started_) {
    started_ = true;
    day_ = date;
    return true;
  }
  // Checked before the order: a late Dec 31 would otherwise replace Jan 1, and the next Jan 1
  // would count a false new year.
  if (date == day_ || IsDayBefore(date, day_)) return false;
  if (Ordinal(date) < Ordinal(day_)) ++newYears_;
  day_ = date;
  return true;
}

// Dec 31 with a change on Jan 2 gives changeYear - 1.
int YearOfLastDay(MonthDay last, int changeYear, MonthDay changeDay) {
  return Ordinal(last) <= Ordinal(changeDay) ? changeYear : changeYear - 1;
}

}  // namespace lumatrak
