#pragma once

#include <string>
#include <vector>

#include "report/traffic_series.h"
#include "store/real6.h"
#include "store/system_list.h"

namespace lumatrak {

// The charts of the web page, as inline SVG: axes in units of 1024 steps
// (b, K, M, G, T), a legend, a title and a description for screen readers,
// and a tooltip on every bar. Bytes sent are drawn dark, above the axis or
// first; bytes received light with a dark outline, below the axis or
// after: the two read apart in black and white too. Colours come from the
// page's style (classes "sent" and "received"), so they follow its scheme.

// Bytes sent (up) and received (down) per point of the series, the time
// axis marked on calendar boundaries (chart::TimeTicks).
std::string TrafficChartSvg(const TrafficSeries& series);

// The systems with the most traffic (sent and received together), busiest
// first, at most `count` of them, as stacked horizontal bars; with
// `others`, the rest together as one more bar. `id` names the chart's
// title and description for screen readers; `title` is said by both.
struct SystemBarsChart {
  std::string id;
  std::string title;
  size_t count = 10;
  bool others = false;
};
std::string SystemBarsSvg(const std::vector<SystemTotals>& systems, const SystemBarsChart& chart);

// A byte count as a number of the unit an axis shows: "0", "750 b",
// "20 K", "1.5 G".
std::string AxisBytes(double bytes, double unit);

// The approximate value of a Real6, for drawing.
double Real6ToDouble(const Real6& value);

// Text with &, <, > and " written as entities.
std::string EscapeHtml(const std::string& text);

}  // namespace lumatrak
