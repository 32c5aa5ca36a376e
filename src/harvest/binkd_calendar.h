#pragma once

#include <cstdint>

#include "harvest/binkd_stamp.h"

namespace lumatrak {

// Which day each line of a binkd log is booked on, line after line, and how
// many new years the log has passed. binkd's lines carry no year, and the
// lines of concurrent sessions interleave, so a line may come a moment
// after a line of the next day:
//  - a line of the running day, or of a later day of the year, is booked on
//    its own day, which becomes the running day;
//  - a line of the day just before the running day (Dec 31 before Jan 1
//    too) is a late line: it is booked on the running day, so it is never
//    lost to a day already stored, and the running day stays;
//  - a line more than one day before the running day starts a new year.
// Days are thus booked in order and each once.
class BinkdCalendar {
 public:
  // Takes the day of the next dated line. Returns true when the running day
  // changed (always for the first line).
  bool Step(MonthDay date);

  bool started() const { return started_; }
  // The day the last line was booked on.
  MonthDay day() const { return day_; }
  // New years passed since the first line.
  int64_t newYears() const { return newYears_; }

 private:
  MonthDay day_;
  int64_t newYears_ = 0;
  bool started_ = false;
};

// Whether `a` is the calendar day right before `b` in some year: Feb 28 and
// Feb 29 both come before Mar 1, and Dec 31 before Jan 1.
bool IsDayBefore(MonthDay a, MonthDay b);

// The full year of the last booked day of a log that was last changed on
// `lastChange`: the latest such day not after it.
int YearOfLastDay(MonthDay last, int changeYear, MonthDay changeDay);

}  // namespace lumatrak
