/*
 * Draws the failed sessions of a traffic series as one SVG string: a legend, a grid, a stacked bar
 * per point and the axes. One table of reasons, each with a pointer to its counter, drives the
 * sums, the legend, the stacking and the tooltips, so these agree with each other. The points are
 * walked once for the highest bar and the total, which fix the scale, and again to draw. SVG
 * paints later elements over earlier ones, so the grid is written before the bars and the axis
 * lines after them.
 */
#include "report/failure_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "report/chart_parts.h"

namespace lumatrak {
namespace {

using chart::kWidth;
using chart::Number;

struct Reason {
  const char* name;
  const char* fill;  // a class of the page's style, for its colour scheme
  // A pointer to the member, so a loop over the table reads each reason's counter without a case
  // per reason.
  uint64_t LinkSums::*count;
};

// Bottom to top; fills that differ in lightness, so the stack reads in
// black and white too.
constexpr Reason kReasons[] = {
    {"refused or unreachable", "fail-refused", &LinkSums::failedRefused},
    {"timed out", "fail-timeout", &LinkSums::failedTimedOut},
    {"password", "fail-password", &LinkSums::failedPassword},
    {"other", "fail-other", &LinkSums::failedOther},
};

// Sums the same four counters that the parts of a bar are drawn from, so the parts add up to the
// bar's height.
uint64_t Failed(const LinkSums& sums) {
  uint64_t failed = 0;
  for (const Reason& reason : kReasons) failed += sums.*reason.count;
  return failed;
}

std::string Legend(int x, int y) {
  std::string svg = "<g class=\"legend\">";
  for (const Reason& reason : kReasons) {
    svg += "<rect class=\"" + std::string(reason.fill) + "\" x=\"" + std::to_string(x) + "\" y=\"" +
           std::to_string(y) + "\" width=\"14\" height=\"14\" stroke-width=\"0.6\"/>";
    svg += "<text x=\"" + std::to_string(x + 20) + "\" y=\"" + std::to_string(y + 12) + "\">" +
           reason.name + "</text>";
    // No text is measured here, so the width is an estimate: 7 units a character, plus 40 for the
    // box, its gap and the space before the next entry. "password" has 8 characters and advances x
    // by 96.
    x += 40 + 7 * static_cast<int>(std::char_traits<char>::length(reason.name));
  }
  return svg + "</g>";
}

}  // namespace

std::string FailureChartSvg(const TrafficSeries& series) {
  const std::vector<TrafficPoint>& points = series.points();
  const char* noun = chart::StepNoun(series.step());
  constexpr int kHeight = 300;
  constexpr int kLeft = 72;
  constexpr int kRight = 16;
  constexpr int kTop = 40;
  constexpr int kBottom = 56;
  const double plotWidth = kWidth - kLeft - kRight;
  // 300 less 40 above and 56 below leaves 204 units, with the axis at y = 244. SVG's y grows
  // downwards, so heights are subtracted from axisY.
  const double plotHeight = kHeight - kTop - kBottom;
  const double axisY = kTop + plotHeight;

  uint64_t top = 0;
  uint64_t total = 0;
  for (const TrafficPoint& p : points) {
    top = std::max(top, Failed(p.links));
    total += Failed(p.links);
  }
  // Whole sessions on the axis: no step below one.
  const double step = top > 0 ? std::max(1.0, chart::NiceStep(static_cast<double>(top), 1)) : 1;
  // Rounded up to a whole number of steps, so the highest bar stays under the last grid line: a
  // top of 12 with a step of 5 gives 15. Without failures it is one step, never 0, as it is
  // divided by below.
  const double scaleTop = top > 0 ? std::ceil(static_cast<double>(top) / step) * step : step;

  std::string svg = "<svg class=\"chart\" viewBox=\"0 0 " + std::to_string(kWidth) + " " +
                    std::to_string(kHeight) +
                    "\" role=\"img\" aria-labelledby=\"failed-title failed-desc\">";
  svg +=
      "<title id=\"failed-title\">Failed sessions per " + std::string(noun) + " by reason</title>";
  // The reasons are spelled out here in stacking order and not taken from kReasons, so a change of
  // that table needs a change of this text.
  svg += "<desc id=\"failed-desc\">One bar per " + std::string(noun) + ", " +
         std::to_string(points.size()) + " in all, " + std::to_string(total) +
         " failed sessions; each bar is stacked from the bottom: refused or unreachable, timed "
         "out, password, other. The links table gives each system's figures.</desc>";
  svg += Legend(kLeft, 10);

  // The small allowance keeps the last grid line when the repeated additions land slightly above
  // scaleTop.
  for (double tick = 0; tick <= scaleTop * 1.0000001; tick += step) {
    const double y = axisY - tick / scaleTop * plotHeight;
    svg += "<line class=\"grid\" x1=\"" + Number(kLeft) + "\" x2=\"" + Number(kWidth - kRight) +
           "\" y1=\"" + Number(y) + "\" y2=\"" + Number(y) + "\"/>";
    svg += "<text class=\"tick\" x=\"" + Number(kLeft - 6) + "\" y=\"" + Number(y + 4) +
           "\" text-anchor=\"end\">" + Number(tick) + "</text>";
  }

  const double slot = points.empty() ? plotWidth : plotWidth / static_cast<double>(points.size());
  // Four fifths of the slot, but at least half a unit, so the bars of a very long series do not
  // thin out to nothing.
  const double barWidth = std::max(slot * 0.8, 0.5);
  for (size_t i = 0; i < points.size(); ++i) {
    const TrafficPoint& p = points[i];
    const std::string label = chart::PointLabel(p, series.step());
    const uint64_t failed = Failed(p.links);
    if (failed > 0) {
      const double x = kLeft + slot * static_cast<double>(i) + (slot - barWidth) / 2;
      std::string tip = label + ": " + std::to_string(failed) + " failed";
      std::string bars;
      double y = axisY;
      for (const Reason& reason : kReasons) {
        const uint64_t count = p.links.*reason.count;
        // An empty part would still draw its outline as a line, and the tooltip is to name only
        // reasons that occurred.
        if (count == 0) continue;
        tip += ", " + std::to_string(count) + " " + reason.name;
        const double h = static_cast<double>(count) / scaleTop * plotHeight;
        // A rect is placed by its top edge, so y moves up by the part's height before the part is
        // drawn; the next part then starts where this one ends.
        y -= h;
        bars += "<rect class=\"" + std::string(reason.fill) + "\" x=\"" + Number(x) + "\" y=\"" +
                Number(y) + "\" width=\"" + Number(barWidth) + "\" height=\"" + Number(h) +
                "\" stroke-width=\"" + (barWidth > 3 ? "0.6" : "0.2") + "\"/>";
      }
      // The title inside the group makes one tooltip serve all the parts of the bar.
      svg += "<g><title>" + tip + "</title>" + bars + "</g>";
    }
  }
  for (const chart::TimeTick& tick : chart::TimeTicks(series)) {
    // tick.at is a share of the plot's width: 0 is its left edge, 0.5 its middle.
    const double cx = kLeft + plotWidth * tick.at;
    svg += "<line class=\"axis\" x1=\"" + Number(cx) + "\" x2=\"" + Number(cx) + "\" y1=\"" +
           Number(axisY) + "\" y2=\"" + Number(axisY + 5) + "\"/>";
    svg += "<text class=\"tick\" x=\"" + Number(cx) + "\" y=\"" + Number(axisY + 20) +
           "\" text-anchor=\"middle\">" + tick.label + "</text>";
  }
  svg += "<line class=\"axis\" x1=\"" + Number(kLeft) + "\" x2=\"" + Number(kWidth - kRight) +
         "\" y1=\"" + Number(axisY) + "\" y2=\"" + Number(axisY) + "\"/>";
  svg += "<line class=\"axis\" x1=\"" + Number(kLeft) + "\" x2=\"" + Number(kLeft) + "\" y1=\"" +
         Number(kTop) + "\" y2=\"" + Number(axisY) + "\"/>";
  svg += "<text class=\"axis-title\" x=\"" + Number(kLeft + plotWidth / 2) + "\" y=\"" +
         Number(kHeight - 8) + "\" text-anchor=\"middle\">" + chart::AxisTitle(series.step()) +
         "</text>";
  svg += "</svg>";
  return svg;
}

}  // namespace lumatrak
