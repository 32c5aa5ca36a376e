#include "report/chart_parts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <iterator>

#include "report/calendar.h"

namespace lumatrak::chart {
namespace {

constexpr double kStep = 1024.0;
constexpr const char* kUnitNames[] = {"b", "K", "M", "G", "T"};

// Longer ranges are marked on month starts or years; up to this many days,
// on days.
constexpr int64_t kMaxDayTicksRange = 62;
constexpr size_t kMaxDayTicks = 8;
constexpr size_t kMaxMonthTicks = 12;
// "About two years": beyond this many months, the marks are years.
constexpr int64_t kMaxMonthsForMonthTicks = 27;
constexpr size_t kMaxYearTicks = 16;

int64_t MonthNumber(const DateTriple& date) { return int64_t{date.year} * 12 + date.month - 1; }

DateTriple MonthStart(int64_t monthNumber) {
  return {static_cast<uint16_t>(monthNumber % 12 + 1), 1, static_cast<uint16_t>(monthNumber / 12)};
}

// Where a day's start sits on the series' axis, as a share of its width.
double ShareAt(const TrafficSeries& series, const DateTriple& day) {
  const DateTriple first = series.points().front().first;
  const auto points = static_cast<double>(series.points().size());
  switch (series.step()) {
    case SeriesStep::kDay:
      return static_cast<double>(DaySerial(day) - DaySerial(first)) / points;
    case SeriesStep::kWeek:
      return static_cast<double>(DaySerial(day) - DaySerial(first)) / (7 * points);
    case SeriesStep::kMonth:
      return static_cast<double>(MonthNumber(day) - MonthNumber(first)) / points;
    case SeriesStep::kYear:
      return static_cast<double>(day.year - first.year) / points;
  }
  return 0;
}

// The smallest of the steps that leaves at most `most` marks out of `span`.
int64_t StepFor(int64_t span, size_t most, std::initializer_list<int64_t> steps) {
  int64_t chosen = 1;
  for (const int64_t step : steps) {
    chosen = step;
    if (static_cast<size_t>((span + step - 1) / step) <= most) break;
  }
  return chosen;
}

}  // namespace

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  std::string s = text;
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s;
}

double UnitFor(double bytes) {
  double unit = 1;
  for (size_t i = 1; i < std::size(kUnitNames) && bytes >= unit * kStep; ++i) unit *= kStep;
  return unit;
}

const char* UnitName(double unit) {
  size_t i = 0;
  for (double u = 1; u < unit && i + 1 < std::size(kUnitNames); u *= kStep) ++i;
  return kUnitNames[i];
}

double NiceStep(double top, double unit) {
  // Whole bytes: a step of half a byte would label two ticks alike.
  const double inUnit = std::max(top / unit / 4, unit == 1 ? 1.0 : 0.0);
  double power = std::pow(10.0, std::floor(std::log10(std::max(inUnit, 1e-9))));
  for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
    if (factor * power >= inUnit) return factor * power * unit;
  }
  return 10 * power * unit;
}

std::string PointLabel(const TrafficPoint& point, SeriesStep step) {
  const std::string date = IsoDateText(point.first);
  switch (step) {
    case SeriesStep::kMonth:
      return date.substr(0, 7);
    case SeriesStep::kYear:
      return date.substr(0, 4);
    default:
      return date;
  }
}

const char* StepNoun(SeriesStep step) {
  switch (step) {
    case SeriesStep::kDay:
      return "day";
    case SeriesStep::kWeek:
      return "week";
    case SeriesStep::kMonth:
      return "month";
    case SeriesStep::kYear:
      return "year";
  }
  return "day";
}

const char* AxisTitle(SeriesStep step) {
  switch (step) {
    case SeriesStep::kDay:
      return "Day";
    case SeriesStep::kWeek:
      return "Week starting";
    case SeriesStep::kMonth:
      return "Month";
    case SeriesStep::kYear:
      return "Year";
  }
  return "Day";
}

std::vector<TimeTick> TimeTicks(const TrafficSeries& series) {
  const std::vector<TrafficPoint>& points = series.points();
  std::vector<TimeTick> ticks;
  if (points.empty()) return ticks;
  const DateTriple first = points.front().first;
  // The last point's first day: a mark in the days a last week runs on
  // past the range would name a month the range does not reach.
  const DateTriple last = points.back().first;
  if (series.step() == SeriesStep::kDay &&
      static_cast<int64_t>(points.size()) <= kMaxDayTicksRange) {
    const auto every = static_cast<size_t>(
        StepFor(static_cast<int64_t>(points.size()), kMaxDayTicks, {1, 2, 7, 14}));
    for (size_t i = 0; i < points.size(); i += every) {
      ticks.push_back({(static_cast<double>(i) + 0.5) / static_cast<double>(points.size()),
                       IsoDateText(points[i].first)});
    }
    return ticks;
  }
  // The first boundary on or after the series' first day.
  const int64_t firstMonth = MonthNumber(first) + (first.day > 1 ? 1 : 0);
  const int64_t months = MonthNumber(last) - MonthNumber(first) + 1;
  if (months <= kMaxMonthsForMonthTicks) {
    const int64_t every = StepFor(months, kMaxMonthTicks, {1, 2, 3, 6, 12});
    for (int64_t m = firstMonth; m <= MonthNumber(last); ++m) {
      if (m % 12 % every != 0) continue;
      const DateTriple start = MonthStart(m);
      ticks.push_back({ShareAt(series, start), IsoDateText(start).substr(0, 7)});
    }
    return ticks;
  }
  const int firstYear = first.month == 1 && first.day == 1 ? first.year : first.year + 1;
  const int64_t years = last.year - first.year + 1;
  const int64_t every = StepFor(years, kMaxYearTicks, {1, 2, 5, 10, 20, 50});
  for (int year = firstYear; year <= last.year; ++year) {
    if (IsoYear(year) % every != 0) continue;
    const DateTriple start{1, 1, static_cast<uint16_t>(year)};
    ticks.push_back({ShareAt(series, start), std::to_string(IsoYear(year))});
  }
  return ticks;
}

}  // namespace lumatrak::chart
