#pragma once

#include <string>

#include "report/traffic_series.h"

namespace lumatrak {

// The failed sessions per point of the series (per day, or per week, month
// or year for longer ranges), as inline SVG: one bar per point stacked by
// the class of the failure's reason (refused or unreachable, timed out,
// password, other), each class told by its fill and its place in the stack
// as the legend shows, a tooltip per bar, and a title and description for
// screen readers. Points whose days do not know their sessions draw no bar.
std::string FailureChartSvg(const TrafficSeries& series);

}  // namespace lumatrak
