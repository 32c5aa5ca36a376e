#pragma once

#include <string>

#include "report/traffic_series.h"

namespace lumatrak::chart {

// What the web page's charts share: their width, ink and axis arithmetic.
inline constexpr int kWidth = 960;
inline constexpr char kInk[] = "#222222";

// A coordinate or value with at most one decimal, "12" rather than "12.0".
std::string Number(double value);

// The report's units for an axis whose top is `bytes`: 1, 1024 or 2^20.
double UnitFor(double bytes);

// A round step (1, 2 or 5 times a power of ten, in the unit) that splits
// `top` into at most four parts.
double NiceStep(double top, double unit);

// A series point's label: its date, month or year as the step shows it.
std::string PointLabel(const TrafficPoint& point, SeriesStep step);
// "day", "week", "month" or "year".
const char* StepNoun(SeriesStep step);
// The title of the time axis.
const char* AxisTitle(SeriesStep step);

}  // namespace lumatrak::chart
