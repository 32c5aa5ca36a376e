#include "report/chart_parts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "report/calendar.h"

namespace lumatrak::chart {
namespace {

constexpr double kKilo = 1024.0;
constexpr double kMega = 1048576.0;

}  // namespace

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  std::string s = text;
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s;
}

// Bytes up to 51200, K up to 2^20, M above, as the report shows them.
double UnitFor(double bytes) {
  if (bytes > kMega) return kMega;
  if (bytes > 51200) return kKilo;
  return 1;
}

double NiceStep(double top, double unit) {
  const double inUnit = top / unit / 4;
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

}  // namespace lumatrak::chart
