#include "harvest/binkd/binkd_calendar.h"

namespace lumatrak {
namespace {

// Half a year, and the longest step back over a new year, in days.
constexpr int kHalfYear = 183;
constexpr int kStepBackOverNewYear = 31;
constexpr int kYearDays = 366;

int Ordinal(MonthDay d) { return d.month * 32 + d.day; }

// The day of the year, in a year of 366 days: a line carries no year to
// say whether February has 29.
int DayOfYear(MonthDay d) {
  static constexpr int kStart[] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
  return kStart[d.month - 1] + d.day - 1;
}

int LastDayOf(int month) {
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDays[month - 1];
}

}  // namespace

int YearStep(MonthDay before, MonthDay after) {
  const int ahead = DayOfYear(after) - DayOfYear(before);
  if (ahead < 0) return -ahead <= kHalfYear ? 0 : 1;
  return ahead > kYearDays - kStepBackOverNewYear ? -1 : 0;
}

bool IsDayBefore(MonthDay a, MonthDay b) {
  if (b.day > 1) return a.month == b.month && a.day + 1 == b.day;
  const int month = b.month == 1 ? 12 : b.month - 1;
  if (a.month != month) return false;
  // Without a year, both Feb 28 and Feb 29 may end February.
  return a.day == LastDayOf(month) || (month == 2 && a.day == 28);
}

bool IsDayBefore(const BinkdDay& a, const BinkdDay& b) {
  if (!IsDayBefore(a.day, b.day)) return false;
  return a.year + (b.day.month == 1 && b.day.day == 1 ? 1 : 0) == b.year;
}

bool BinkdCalendar::Step(MonthDay date) {
  if (!started_) {
    started_ = true;
    day_ = line_ = date;
    return true;
  }
  lineYears_ += YearStep(line_, date);
  line_ = date;
  if (lineYears_ < newYears_ || (lineYears_ == newYears_ && Ordinal(date) <= Ordinal(day_))) {
    return false;
  }
  day_ = date;
  newYears_ = lineYears_;
  return true;
}

int YearOfLastDay(MonthDay last, int changeYear, MonthDay changeDay) {
  return Ordinal(last) <= Ordinal(changeDay) ? changeYear : changeYear - 1;
}

}  // namespace lumatrak
