#pragma once

#include <cstdint>

#include "harvest/binkd/binkd_stamp.h"

namespace lumatrak {

// Which day each line of a binkd log is booked on, line after line, and the
// year of each line relative to the first. binkd's lines carry no year.
//
// The year: each line's date takes the year that puts it nearest to the
// line before it (the log's last line is dated from the log's last change,
// and the years count back from there):
//  - a date up to half a year before the one above it is a step back in the
//    same year: a late line of a session still closing, or a clock set back;
//  - a date more than half a year before it is in the next year: a new year;
//  - a later date is in the same year, silent months between them, but for
//    one that is less than a month before it across a new year (Dec 30 after
//    Jan 2): a late line or a clock step back over the new year.
// So a real new year (Dec 31, then Jan 1) starts a year, a clock step of a
// few days does not.
//
// The day: lines of concurrent sessions interleave, and a clock may be
// stepped back, so a line may come after a line of a later day. A line of
// a later day than the running day is booked on its own day, which becomes
// the running day; any other line is booked on the running day, so it is
// never lost to a day already stored. Days are thus booked in order and
// each once.
class BinkdCalendar {
 public:
  // Takes the day of the next dated line. Returns true when the running day
  // changed (always for the first line).
  bool Step(MonthDay date);

  bool started() const { return started_; }
  // The day the last line was booked on: the running day.
  MonthDay day() const { return day_; }
  // The running day's year, counted from the first line's.
  int64_t newYears() const { return newYears_; }
  // The year of the last line read, counted from the first line's.
  int64_t lineYears() const { return lineYears_; }
  // The day of the last line read.
  MonthDay lineDay() const { return line_; }
  // Whether the last line read was of the running day: then a line of the
  // running day's date changes nothing at all.
  bool atRunningDay() const { return line_ == day_ && lineYears_ == newYears_; }

 private:
  MonthDay day_;
  int64_t newYears_ = 0;
  MonthDay line_;
  int64_t lineYears_ = 0;
  bool started_ = false;
};

// How the year changes from a line of `before` to the next line, of
// `after`: -1, 0 or +1 (see BinkdCalendar).
int YearStep(MonthDay before, MonthDay after);

// A booked day of a binkd log with its full year.
struct BinkdDay {
  int64_t year = 0;
  MonthDay day;

  friend bool operator==(const BinkdDay&, const BinkdDay&) = default;
};

// Whether `a` is the day right before `b`.
bool IsDayBefore(const BinkdDay& a, const BinkdDay& b);

// Whether `a` is the calendar day right before `b` in some year: Feb 28 and
// Feb 29 both come before Mar 1, and Dec 31 before Jan 1.
bool IsDayBefore(MonthDay a, MonthDay b);

// The full year of the last dated line of a log that was last changed on
// `lastChange`: the latest such day not after it.
int YearOfLastDay(MonthDay last, int changeYear, MonthDay changeDay);

}  // namespace lumatrak
