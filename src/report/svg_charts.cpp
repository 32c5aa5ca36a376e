/*
 * Builds two charts as SVG text: traffic over time, mirrored about a middle axis, and the busiest
 * systems as stacked horizontal bars. Each takes the largest value it must show, picks a unit and
 * step from it, rounds the scale up to a whole step, then appends grid, bars and axis lines in
 * that order, because SVG paints later elements over earlier ones. Doubles serve the geometry and
 * the axis labels, while tooltips and bar figures are formatted from the Real6 values. No state is
 * kept between calls.
 */
#include "report/svg_charts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "report/chart_parts.h"
#include "report/scaled_units.h"
#include "store/node_address.h"

namespace lumatrak {
namespace {

using chart::AxisTitle;
using chart::kWidth;
using chart::NiceStep;
using chart::Number;
using chart::PointLabel;
using chart::StepNoun;
using chart::UnitFor;

// The point (x, y) is the top left corner of the first swatch, and the second entry starts 80 to
// its right. A text's y is its baseline, so 12 down sets the words level with a swatch 14 high.
std::string Legend(int x, int y) {
  std::string svg = "<g class=\"legend\">";
  svg += "<rect class=\"sent\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
         "\" width=\"14\" height=\"14\"/>";
  svg +=
      "<text x=\"" + std::to_string(x + 20) + "\" y=\"" + std::to_string(y + 12) + "\">Sent</text>";
  svg += "<rect class=\"received\" x=\"" + std::to_string(x + 80) + "\" y=\"" + std::to_string(y) +
         "\" width=\"14\" height=\"14\"/>";
  svg += "<text x=\"" + std::to_string(x + 100) + "\" y=\"" + std::to_string(y + 12) +
         "\">Received</text></g>";
  return svg;
}

// `what` goes in as it stands, so it must hold no markup characters; callers pass point labels,
// formatted addresses or "N others".
std::string Tip(const std::string& what, const Real6& sent, const Real6& received) {
  return "<title>" + what + ": sent " + FormatScaledBytes(sent) + ", received " +
         FormatScaledBytes(received) + "</title>";
}

}  // namespace

// Scales the integer significand by a power of two: a significand of 2^39 with exponent 129 gives
// 2^39 * 2^-39 = 1. Zero is answered first, and the sign is put back last.
double Real6ToDouble(const Real6& value) {
  if (value.IsZero()) return 0;
  const double magnitude =
      std::ldexp(static_cast<double>(value.Significand()), value.Exponent() - 168);
  return value.IsNegative() ? -magnitude : magnitude;
}

// Zero needs no unit, so it stays a bare "0"; 1536 with a unit of 1024 is divided to 1.5 before
// the unit's name is added.
std::string AxisBytes(double bytes, double unit) {
  if (bytes == 0) return "0";
  return Number(bytes / unit) + " " + chart::UnitName(unit);
}

// Goes over the input once, so the & of an entity just written is not escaped again. Apostrophes
// pass unchanged, so an attribute holding this text must be in double quotes.
std::string EscapeHtml(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// The ids in this chart are fixed, unlike those of SystemBarsSvg, so a page can hold it only once
// without repeating an id.
std::string TrafficChartSvg(const TrafficSeries& series) {
  const std::vector<TrafficPoint>& points = series.points();
  const char* noun = StepNoun(series.step());
  constexpr int kHeight = 360;
  constexpr int kLeft = 72;
  constexpr int kRight = 16;
  constexpr int kTop = 40;
  constexpr int kBottom = 56;
  const double plotWidth = kWidth - kLeft - kRight;
  // Each direction gets half the plot: (360 - 40 - 56) / 2 = 132, which puts the middle axis at y
  // = 172.
  const double half = (kHeight - kTop - kBottom) / 2.0;
  const double axisY = kTop + half;

  // Both directions share one scale, so the larger of any point's two figures sets it. Starting
  // from 0 keeps negative values from counting.
  double top = 0;
  for (const TrafficPoint& p : points) {
    top =
        std::max({top, Real6ToDouble(p.bytesSent.Value()), Real6ToDouble(p.bytesReceived.Value())});
  }
  const double unit = UnitFor(top);
  // Without traffic the step is one unit, never 0: the tick loop below advances by it and the bars
  // divide by the scale made from it.
  const double step = top > 0 ? NiceStep(top, unit) : unit;
  // Rounding up to a whole step puts the last grid line at the edge of the plot: a top of 2.3 K
  // with a step of 0.5 K gives 2.5 K.
  const double scaleTop = top > 0 ? std::ceil(top / step) * step : step;

  std::string svg = "<svg class=\"chart\" viewBox=\"0 0 " + std::to_string(kWidth) + " " +
                    std::to_string(kHeight) +
                    "\" role=\"img\" aria-labelledby=\"traffic-title traffic-desc\">";
  svg +=
      "<title id=\"traffic-title\">Bytes sent and received per " + std::string(noun) + "</title>";
  svg +=
      "<desc id=\"traffic-desc\">Bars above the middle line are bytes sent, bars below it "
      "bytes received, one pair per " +
      std::string(noun) + ", " + std::to_string(points.size()) + " in all" +
      (points.empty() ? ""
                      : ", from " + PointLabel(points.front(), series.step()) + " to " +
                            PointLabel(points.back(), series.step())) +
      ". The tables below give the figures.</desc>";
  svg += Legend(kLeft, 10);
  svg += "<text class=\"axis-title\" x=\"" + std::to_string(kWidth - kRight) +
         "\" y=\"22\" text-anchor=\"end\">Sent above, received below, per " + noun + "</text>";

  // Grid lines and labels, the same magnitudes up and down.
  for (double tick = 0; tick <= scaleTop * 1.0000001; tick += step) {
    // Side 1 lies above the axis, because y grows downward in SVG. At half the scale it gives 172
    // - 66 = 106, and side -1 gives 238.
    for (const int side : {-1, 1}) {
      // Both sides of tick 0 fall on the axis itself, so it is drawn once.
      if (tick == 0 && side == 1) continue;
      const double y = axisY - side * (tick / scaleTop) * half;
      svg += "<line class=\"grid\" x1=\"" + Number(kLeft) + "\" x2=\"" + Number(kWidth - kRight) +
             "\" y1=\"" + Number(y) + "\" y2=\"" + Number(y) + "\"/>";
      svg += "<text class=\"tick\" x=\"" + Number(kLeft - 6) + "\" y=\"" + Number(y + 4) +
             "\" text-anchor=\"end\">" + AxisBytes(tick, unit) + "</text>";
    }
  }

  // An empty series takes the whole width as its slot, which avoids a division by zero.
  const double slot = points.empty() ? plotWidth : plotWidth / static_cast<double>(points.size());
  // A bar fills 80% of its slot but is at least 0.5 wide, so long ranges stay visible; in slots
  // narrower than that, neighbouring bars overlap.
  const double barWidth = std::max(slot * 0.8, 0.5);
  // Narrow bars get a thinner outline, which would otherwise cover much of their light fill.
  const char* outline = barWidth > 3 ? "0.6" : "0.2";
  for (size_t i = 0; i < points.size(); ++i) {
    const TrafficPoint& p = points[i];
    const double x = kLeft + slot * static_cast<double>(i) + (slot - barWidth) / 2;
    // A negative figure draws no bar, since a rect cannot have a negative height; the tooltip
    // still formats the value as stored.
    const double sent = std::max(0.0, Real6ToDouble(p.bytesSent.Value()));
    const double received = std::max(0.0, Real6ToDouble(p.bytesReceived.Value()));
    svg += "<g>" + Tip(PointLabel(p, series.step()), p.bytesSent.Value(), p.bytesReceived.Value());
    if (sent > 0) {
      // Sent bars hang from a computed top edge so that they end on the axis: 1.5 K on a 2 K scale
      // is 99 high and starts at 172 - 99 = 73. Received bars start at the axis and need no such
      // shift.
      const double h = sent / scaleTop * half;
      svg += "<rect class=\"sent\" x=\"" + Number(x) + "\" y=\"" + Number(axisY - h) +
             "\" width=\"" + Number(barWidth) + "\" height=\"" + Number(h) + "\"/>";
    }
    if (received > 0) {
      const double h = received / scaleTop * half;
      svg += "<rect class=\"received\" x=\"" + Number(x) + "\" y=\"" + Number(axisY) +
             "\" width=\"" + Number(barWidth) + "\" height=\"" + Number(h) + "\" stroke-width=\"" +
             outline + "\"/>";
    }
    svg += "</g>";
  }
  for (const chart::TimeTick& tick : chart::TimeTicks(series)) {
    // `at` is used as a fraction of the plot's width, 0 being the left edge and 1 the right.
    const double cx = kLeft + plotWidth * tick.at;
    svg += "<line class=\"axis\" x1=\"" + Number(cx) + "\" x2=\"" + Number(cx) + "\" y1=\"" +
           Number(kHeight - kBottom) + "\" y2=\"" + Number(kHeight - kBottom + 5) + "\"/>";
    svg += "<text class=\"tick\" x=\"" + Number(cx) + "\" y=\"" + Number(kHeight - kBottom + 20) +
           "\" text-anchor=\"middle\">" + tick.label + "</text>";
  }
  svg += "<line class=\"axis\" x1=\"" + Number(kLeft) + "\" x2=\"" + Number(kWidth - kRight) +
         "\" y1=\"" + Number(axisY) + "\" y2=\"" + Number(axisY) + "\"/>";
  svg += "<line class=\"axis\" x1=\"" + Number(kLeft) + "\" x2=\"" + Number(kLeft) + "\" y1=\"" +
         Number(kTop) + "\" y2=\"" + Number(kHeight - kBottom) + "\"/>";
  svg += "<text class=\"axis-title\" x=\"" + Number(kLeft + plotWidth / 2) + "\" y=\"" +
         Number(kHeight - 8) + "\" text-anchor=\"middle\">" + AxisTitle(series.step()) + "</text>";
  svg += "</svg>";
  return svg;
}

// Ranks the systems by total traffic, keeps the first `count`, and may fold the remainder into one
// last bar. An empty list still gives a whole chart with one blank row.
std::string SystemBarsSvg(const std::vector<SystemTotals>& systems, const SystemBarsChart& chart) {
  struct Bar {
    std::string name;
    Real6 sentBytes;
    Real6 receivedBytes;
    double sent;
    double received;
  };
  std::vector<Bar> bars;
  bars.reserve(systems.size());
  for (const SystemTotals& s : systems) {
    // Names stay empty here, as only the systems that make the ranking have their address
    // formatted.
    bars.push_back({"", s.bytesSent, s.bytesReceived, std::max(0.0, Real6ToDouble(s.bytesSent)),
                    std::max(0.0, Real6ToDouble(s.bytesReceived))});
  }
  // Indices are sorted instead of the bars, so bars[i] and systems[i] keep meaning the same
  // system.
  std::vector<size_t> order(systems.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Most traffic first; equal traffic in address order, as the list is.
  std::stable_sort(order.begin(), order.end(), [&bars](size_t a, size_t b) {
    return bars[a].sent + bars[a].received > bars[b].sent + bars[b].received;
  });
  std::vector<Bar> ranked;
  for (size_t i = 0; i < order.size() && i < chart.count; ++i) {
    Bar bar = bars[order[i]];
    bar.name = FormatNodeAddress(systems[order[i]].address);
    ranked.push_back(bar);
  }
  // The extra bar appears only when something is left over: 13 systems with a count of 10 give "3
  // others", while 10 systems give none.
  if (chart.others && order.size() > chart.count) {
    Bar rest{std::to_string(order.size() - chart.count) + " others", Real6(), Real6(), 0, 0};
    for (size_t i = chart.count; i < order.size(); ++i) {
      const Bar& bar = bars[order[i]];
      // Sums are kept as Real6 for the printed figures; the drawing lengths are converted from the
      // finished sums.
      rest.sentBytes = AddReal6(rest.sentBytes, bar.sentBytes);
      rest.receivedBytes = AddReal6(rest.receivedBytes, bar.receivedBytes);
    }
    rest.sent = std::max(0.0, Real6ToDouble(rest.sentBytes));
    rest.received = std::max(0.0, Real6ToDouble(rest.receivedBytes));
    ranked.push_back(rest);
  }

  constexpr int kLeft = 170;
  constexpr int kRight = 110;
  constexpr int kTop = 40;
  constexpr int kRow = 26;
  // With 11 bars this is 40 + 26 * 11 + 40 = 366. `bottom` below must use the same row count, or
  // the grid would not end at the last row.
  const int height = kTop + kRow * static_cast<int>(std::max<size_t>(ranked.size(), 1)) + 40;
  const double plotWidth = kWidth - kLeft - kRight;
  // The named systems set the scale: the others of a busy day together can
  // outweigh them many times, and would squeeze their bars to slivers.
  const size_t named = std::min(ranked.size(), chart.count);
  double top = 0;
  // The two parts are stacked, so their sum, not the larger one, has to fit the scale.
  for (size_t i = 0; i < named; ++i) top = std::max(top, ranked[i].sent + ranked[i].received);
  const double unit = UnitFor(top);
  const double step = top > 0 ? NiceStep(top, unit) : unit;
  const double scaleTop = top > 0 ? std::ceil(top / step) * step : step;

  const std::string& id = chart.id;
  std::string svg = "<svg class=\"chart\" viewBox=\"0 0 " + std::to_string(kWidth) + " " +
                    std::to_string(height) + "\" role=\"img\" aria-labelledby=\"" + id + "-title " +
                    id + "-desc\">";
  // The title is escaped, but the id is written as it stands and must suit an attribute.
  svg += "<title id=\"" + id + "-title\">" + EscapeHtml(chart.title) + "</title>";
  svg += "<desc id=\"" + id +
         "-desc\">One bar per system, bytes sent then bytes received, longest first" +
         (ranked.size() > named ? "; the others together last, cut at the edge when longer" : "") +
         ".";
  for (const Bar& r : ranked) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on
    // a string literal followed by a temporary.
    svg += ' ';
    svg += r.name;
    svg += ": sent ";
    svg += FormatScaledBytes(r.sentBytes);
    svg += ", received ";
    svg += FormatScaledBytes(r.receivedBytes);
    svg += '.';
  }
  svg += "</desc>";
  svg += Legend(kLeft, 10);
  const double bottom = kTop + kRow * static_cast<double>(std::max<size_t>(ranked.size(), 1));
  // Repeated addition can end a hair above scaleTop; the small slack keeps that rounding from
  // dropping the last grid line.
  for (double tick = 0; tick <= scaleTop * 1.0000001; tick += step) {
    const double x = kLeft + tick / scaleTop * plotWidth;
    svg += "<line class=\"grid\" x1=\"" + Number(x) + "\" x2=\"" + Number(x) + "\" y1=\"" +
           Number(kTop) + "\" y2=\"" + Number(bottom) + "\"/>";
    svg += "<text class=\"tick\" x=\"" + Number(x) + "\" y=\"" + Number(bottom + 18) +
           "\" text-anchor=\"middle\">" + AxisBytes(tick, unit) + "</text>";
  }
  for (size_t i = 0; i < ranked.size(); ++i) {
    const Bar& r = ranked[i];
    // A bar 18 high in a row of 26 leaves 4 free above and below; the third row's bar starts at 40
    // + 52 + 4 = 96.
    const double y = kTop + kRow * static_cast<double>(i) + 4;
    double sentWidth = r.sent / scaleTop * plotWidth;
    double receivedWidth = r.received / scaleTop * plotWidth;
    // A bar past the scale is cut at the edge, in proportion, and marked so.
    const bool cut = sentWidth + receivedWidth > plotWidth;
    if (cut) {
      // Others of 30 K sent and 10 K received on a 20 K scale would be twice the plot's width;
      // halving both makes them fill it three to one.
      const double shrink = plotWidth / (sentWidth + receivedWidth);
      sentWidth *= shrink;
      receivedWidth *= shrink;
    }
    svg += "<g>" + Tip(r.name, r.sentBytes, r.receivedBytes);
    svg += "<text class=\"label\" x=\"" + Number(kLeft - 8) + "\" y=\"" + Number(y + 13) +
           "\" text-anchor=\"end\">" + r.name + "</text>";
    if (sentWidth > 0) {
      svg += "<rect class=\"sent\" x=\"" + Number(kLeft) + "\" y=\"" + Number(y) + "\" width=\"" +
             Number(sentWidth) + "\" height=\"18\"/>";
    }
    if (receivedWidth > 0) {
      svg += "<rect class=\"received\" x=\"" + Number(kLeft + sentWidth) + "\" y=\"" + Number(y) +
             "\" width=\"" + Number(receivedWidth) + "\" height=\"18\" stroke-width=\"0.6\"/>";
    }
    if (cut) {
      const double end = kLeft + plotWidth;
      // Two slanted strokes near the right edge, each 6 across and 22 down, reach 2 past the bar
      // at top and bottom.
      svg += "<path class=\"cut\" d=\"M" + Number(end - 14) + " " + Number(y - 2) + "l6 22M" +
             Number(end - 8) + " " + Number(y - 2) + "l6 22\"/>";
    }
    // The bar's own figure, exact enough that no traffic reads as none.
    svg += "<text class=\"label\" x=\"" + Number(kLeft + sentWidth + receivedWidth + 6) +
           "\" y=\"" + Number(y + 13) + "\">" +
           FormatScaledBytes(AddReal6(r.sentBytes, r.receivedBytes)) + "</text></g>";
  }
  svg += "<line class=\"axis\" x1=\"" + Number(kLeft) + "\" x2=\"" + Number(kLeft) + "\" y1=\"" +
         Number(kTop) + "\" y2=\"" + Number(bottom) + "\"/>";
  svg += "</svg>";
  return svg;
}

}  // namespace lumatrak
