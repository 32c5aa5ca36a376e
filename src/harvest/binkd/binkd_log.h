#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "harvest/binkd/binkd_calendar.h"
#include "harvest/day_scan.h"
#include "harvest/log_format.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace lumatrak {

// binkd's log, read twice. Its lines carry no year, and the year of the
// first line is known only once the last is read: the last line's day is
// the latest not after the log's last change, and the years count back
// from there (see BinkdCalendar). The first pass keeps
// where each booked day starts (a few bytes a day, whatever the number of
// lines); the second hands those days to the day scan and reads only the
// lines of the days it harvests, so a rerun over stored days reads the log
// once.
class BinkdLog {
 public:
  // A log whose booked day changes more often than this (a damaged one)
  // keeps no more starts: its last stretch is read line by line.
  static constexpr size_t kMaxStretches = size_t{1} << 16;

  explicit BinkdLog(size_t maxStretches = kMaxStretches)
      : maxStretches_(maxStretches < 1 ? 1 : maxStretches) {}

  // Books a harvested line with a transfer message into its day.
  static void ParseLine(std::string_view line, DayParse& day);

  // First pass: the next line of the text that Harvest() reads again,
  // numbered from its first line.
  void Survey(uint64_t lineNumber, std::string_view line);

  // First pass: the lines that follow with the date bytes of the line that
  // started the running day change nothing but the count of lines; passes
  // over them in `reader` and returns how many (numbered on from the last).
  uint64_t SurveyRunningDay(LineReader& reader);

  // Ends the first pass: the log was last changed on `lastChange`.
  void Anchor(const CalendarDate& lastChange);

  // Whether the log holds a dated line.
  bool dated() const { return !stretches_.empty(); }
  // Its first dated line; call after Anchor() on a dated log.
  LogStart start() const;

  // Second pass: each booked day enters the scan in order, and the lines of
  // the days it harvests are read from `text` (sought back to its start) and
  // their transfers booked. `text` is not read at all when no day is
  // harvested. Read failures throw FatalIoError.
  // *running is the running day of the log read before this one in the same
  // stream, if any: a rotation may put a late line of the day before it at
  // the head of this log, and lines of that day and of the running day
  // itself, up to the log's first later day, are booked on it. It learns
  // this log's last running day.
  void Harvest(DayScan& scan, File& text, std::optional<BinkdDay>* running) const;

 private:
  // Lines booked on one day, from firstLine to the next stretch's.
  struct Stretch {
    uint64_t firstLine;
    MonthDay day;
    int64_t newYears;    // new years before it
    bool mixed = false;  // holds later days too (past kMaxStretches)
  };

  BinkdDay DateOf(MonthDay day, int64_t newYears) const;

  size_t maxStretches_;
  std::vector<Stretch> stretches_;
  BinkdCalendar calendar_;
  BinkdStampReader stamps_;
  BinkdStamp first_;
  uint64_t lineCount_ = 0;    // lines the first pass read
  uint64_t runningWord_ = 0;  // " 16 Dec " of the line that started the running day
  int64_t lastYear_ = 0;      // full year of the last dated line
};

}  // namespace lumatrak
