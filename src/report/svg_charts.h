#pragma once

#include <string>
#include <vector>

#include "report/traffic_series.h"
#include "store/real6.h"
#include "store/system_list.h"

namespace lumatrak {

// The two charts of the web page, as inline SVG: axes with the report's
// units (b, K, M), a legend, a title and a description for screen readers,
// and a tooltip on every bar. Bytes sent are drawn dark, above the axis or
// first; bytes received light with a dark outline, below the axis or
// after: the two read apart in black and white too.

// Bytes sent (up) and received (down) per point of the series.
std::string TrafficChartSvg(const TrafficSeries& series);

// The systems with the most traffic (sent and received together), at most
// `count`, as stacked horizontal bars.
std::string TopSystemsSvg(const std::vector<SystemTotals>& systems, size_t count);

// A byte count as a number of the unit an axis shows: "0", "750b", "20K",
// "1.5M".
std::string AxisBytes(double bytes, double unit);

// The approximate value of a Real6, for drawing.
double Real6ToDouble(const Real6& value);

// Text with &, <, > and " written as entities.
std::string EscapeHtml(const std::string& text);

}  // namespace lumatrak
