#pragma once

#include <string>
#include <vector>

#include "report/traffic_series.h"

namespace lumatrak::chart {

// What the web page's charts share: their width and axis arithmetic.
inline constexpr int kWidth = 960;

// A coordinate or value with at most one decimal, "12" rather than "12.0".
std::string Number(double value);

// The unit of 1024 steps for an axis whose top is `bytes`: the largest of
// b, K, M, G and T that the top reaches, so ticks read "1.5 G", not "1536 M".
double UnitFor(double bytes);

// "b", "K", "M", "G" or "T" for a unit UnitFor gives.
const char* UnitName(double unit);

// A round step (1, 2 or 5 times a power of ten, in the unit) that splits
// `top` into at most four parts; never below one byte.
double NiceStep(double top, double unit);

// A mark on a chart's time axis: where it sits, as a share of the plot's
// width from its left edge, and what it says.
struct TimeTick {
  double at;
  std::string label;
};

// The time axis of a series. A range of up to 62 days is marked every 1, 2,
// 7 or 14 days at the middle of the day's bar; a longer one on calendar
// boundaries, at the edge between two bars: month starts up to 27 months
// (every 1, 2, 3, 6 or 12 months, counted from January so they stay on the
// quarters), January 1 beyond (every 1, 2, 5, 10... years, on years that
// divide by the step). Few enough marks that their labels do not collide.
std::vector<TimeTick> TimeTicks(const TrafficSeries& series);

// A series point's label: its date, month or year as the step shows it.
std::string PointLabel(const TrafficPoint& point, SeriesStep step);
// "day", "week", "month" or "year".
const char* StepNoun(SeriesStep step);
// The title of the time axis.
const char* AxisTitle(SeriesStep step);

}  // namespace lumatrak::chart
