#include "report/traffic_series.h"

#include <algorithm>

#include "report/calendar.h"

namespace lumatrak {
namespace {

constexpr int kDaysPerWeek = 7;
// A ten-year range is 120 months; beyond twenty years, years.
constexpr int kMaxMonths = 240;

// The first position the walk can read from `start`: a day past 31 or a
// month past 12 reads nothing until the walk reaches the next month or year.
DateTriple FirstReadable(DateTriple start) {
  if (start.day == 0) start.day = 1;
  if (start.day > 31) start = {static_cast<uint16_t>(start.month + 1), 1, start.year};
  if (start.month > 12) start = {1, 1, static_cast<uint16_t>(start.year + 1)};
  return start;
}

// The last position the walk reads up to `end`: an end it can never equal
// lets it run to December 31 of the end year.
DateTriple LastReadable(DateTriple end) {
  if (end.month > 12 || end.day == 0 || end.day > 31) return {12, 31, end.year};
  return end;
}

int64_t MonthNumber(const DateTriple& date) { return int64_t{date.year} * 12 + date.month - 1; }

bool IsAfter(const DateTriple& a, const DateTriple& b) {
  if (a.year != b.year) return a.year > b.year;
  if (a.month != b.month) return a.month > b.month;
  return a.day > b.day;
}

}  // namespace

TrafficSeries::TrafficSeries(const DateTriple& start, const DateTriple& end) {
  start_ = FirstReadable(start);
  const DateTriple last = LastReadable(end);
  if (IsAfter(start_, last)) return;
  startSerial_ = DaySerial(start_);
  const int64_t days = DaySerial(last) - startSerial_ + 1;
  const int64_t months = MonthNumber(last) - MonthNumber(start_) + 1;
  if (days <= kMaxPoints) {
    step_ = SeriesStep::kDay;
  } else if (days <= int64_t{kMaxPoints} * kDaysPerWeek) {
    step_ = SeriesStep::kWeek;
  } else if (months <= kMaxMonths) {
    step_ = SeriesStep::kMonth;
  } else {
    step_ = SeriesStep::kYear;
  }
  switch (step_) {
    case SeriesStep::kDay:
    case SeriesStep::kWeek: {
      const int64_t count = IndexOf(last) + 1;
      DateTriple day = start_;
      while (static_cast<int64_t>(points_.size()) < count) {
        if (IndexOf(day) == static_cast<int64_t>(points_.size()))
          points_.push_back({day, {}, {}, {}});
        day = NextDay(day);
      }
      break;
    }
    case SeriesStep::kMonth:
      for (int64_t m = MonthNumber(start_); m <= MonthNumber(last); ++m) {
        const DateTriple first{static_cast<uint16_t>(m % 12 + 1), 1, static_cast<uint16_t>(m / 12)};
        points_.push_back({m == MonthNumber(start_) ? start_ : first, {}, {}, {}});
      }
      break;
    case SeriesStep::kYear:
      for (int year = start_.year; year <= last.year; ++year) {
        const DateTriple first{1, 1, static_cast<uint16_t>(year)};
        points_.push_back({year == start_.year ? start_ : first, {}, {}, {}});
      }
      break;
  }
}

int64_t TrafficSeries::IndexOf(const DateTriple& date) const {
  switch (step_) {
    case SeriesStep::kDay:
      return DaySerial(date) - startSerial_;
    case SeriesStep::kWeek:
      return (DaySerial(date) - startSerial_) / kDaysPerWeek;
    case SeriesStep::kMonth:
      return MonthNumber(date) - MonthNumber(start_);
    case SeriesStep::kYear:
      return date.year - start_.year;
  }
  return 0;
}

void TrafficSeries::AddDay(const DateTriple& date, const Real6& bytesSent,
                           const Real6& bytesReceived, const LinkSums& links) {
  if (points_.empty()) return;
  // A day past the end of its month (2/30) can count on past the last point.
  const int64_t index =
      std::clamp<int64_t>(IndexOf(date), 0, static_cast<int64_t>(points_.size()) - 1);
  points_[static_cast<size_t>(index)].bytesSent.Add(bytesSent);
  points_[static_cast<size_t>(index)].bytesReceived.Add(bytesReceived);
  points_[static_cast<size_t>(index)].links.Add(links);
}

}  // namespace lumatrak
