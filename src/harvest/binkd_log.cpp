#include "harvest/binkd_log.h"

#include <cstring>

#include "harvest/binkd_transfer.h"

namespace lumatrak {

void BinkdLog::Survey(uint64_t lineNumber, std::string_view line) {
  lineCount_ = lineNumber + 1;
  BinkdStamp stamp;
  if (!stamps_.Read(line, &stamp)) return;
  if (!calendar_.started()) first_ = stamp;
  if (!calendar_.Step(stamp.date)) return;
  std::memcpy(&runningWord_, line.data() + 1, sizeof runningWord_);
  if (stretches_.size() < maxStretches_) {
    stretches_.push_back({lineNumber, calendar_.day(), calendar_.newYears()});
  } else {
    stretches_.back().mixed = true;
  }
}

uint64_t BinkdLog::SurveyRunningDay(LineReader& reader) {
  if (!calendar_.started()) return 0;
  // Their stamp, if it reads, names the running day: Step would change nothing.
  const uint64_t passed = reader.SkipLinesWith(1, runningWord_);
  lineCount_ += passed;
  return passed;
}

void BinkdLog::Anchor(const CalendarDate& lastChange) {
  const MonthDay changeDay{static_cast<uint8_t>(lastChange.month),
                           static_cast<uint8_t>(lastChange.day)};
  lastYear_ = YearOfLastDay(calendar_.day(), lastChange.year, changeDay);
}

DateTriple BinkdLog::DateOf(MonthDay day, int64_t newYears) const {
  const int64_t year = lastYear_ - (calendar_.newYears() - newYears);
  return {day.month, day.day, static_cast<uint16_t>((year % 100 + 100) % 100)};
}

LogStart BinkdLog::start() const {
  const Stretch& first = stretches_.front();
  return {lastYear_ - calendar_.newYears(), first.day.month, first.day.day, first_.secondOfDay};
}

void BinkdLog::Harvest(DayScan& scan, File& text) const {
  std::unique_ptr<LineReader> reader;
  uint64_t next = 0;  // the number of the line the reader gives next
  std::string_view line;
  for (size_t i = 0; i < stretches_.size(); ++i) {
    const Stretch& stretch = stretches_[i];
    bool harvesting = scan.EnterLine(DateOf(stretch.day, stretch.newYears));
    if (!harvesting && !stretch.mixed) continue;
    if (!reader) {
      text.Seek(0);
      reader = MakeLogReader(text);
    }
    while (next < stretch.firstLine && reader->ReadLine(&line)) ++next;
    // Lines binkd wrote after the first pass are left to the next run.
    const uint64_t end = i + 1 < stretches_.size() ? stretches_[i + 1].firstLine : lineCount_;
    // The calendar as it stood at the stretch's first line.
    BinkdCalendar calendar;
    calendar.Step(stretch.day);
    const int64_t newYears = stretch.newYears;
    BinkdStampReader stamps;
    while (next < end && reader->ReadLine(&line)) {
      ++next;
      BinkdStamp stamp;
      if (!stamps.Read(line, &stamp)) continue;
      if (calendar.Step(stamp.date)) {
        // A stretch of one day that reads as another now: the log changed
        // under the harvest (a line completed since); what follows is left
        // to the next run rather than booked on the wrong day.
        if (!stretch.mixed) break;
        harvesting = scan.EnterLine(DateOf(calendar.day(), newYears + calendar.newYears()));
      }
      if (harvesting) BookBinkdTransfer(scan.tally(), BinkdMessage(line));
    }
  }
}

}  // namespace lumatrak
