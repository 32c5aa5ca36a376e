#include "report/svg_charts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "report/chart_parts.h"
#include "report/format.h"
#include "store/node_address.h"

namespace lumatrak {
namespace {

constexpr char kSentFill[] = "#1f3f66";
constexpr char kReceivedFill[] = "#a9c8e8";
using chart::AxisTitle;
using chart::kInk;
using chart::kWidth;
using chart::NiceStep;
using chart::Number;
using chart::PointLabel;
using chart::StepNoun;
using chart::UnitFor;
constexpr double kKilo = 1024.0;
constexpr double kMega = 1048576.0;

std::string Trimmed(const std::string& text) {
  const size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? text : text.substr(start);
}

std::string Legend(int x, int y) {
  std::string svg = "<g class=\"legend\">";
  svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
         "\" width=\"14\" height=\"14\" fill=\"" + kSentFill + "\"/>";
  svg +=
      "<text x=\"" + std::to_string(x + 20) + "\" y=\"" + std::to_string(y + 12) + "\">Sent</text>";
  svg += "<rect x=\"" + std::to_string(x + 80) + "\" y=\"" + std::to_string(y) +
         "\" width=\"14\" height=\"14\" fill=\"" + kReceivedFill + "\" stroke=\"" + kInk + "\"/>";
  svg += "<text x=\"" + std::to_string(x + 100) + "\" y=\"" + std::to_string(y + 12) +
         "\">Received</text></g>";
  return svg;
}

}  // namespace

double Real6ToDouble(const Real6& value) {
  if (value.IsZero()) return 0;
  const double magnitude =
      std::ldexp(static_cast<double>(value.Significand()), value.Exponent() - 168);
  return value.IsNegative() ? -magnitude : magnitude;
}

std::string AxisBytes(double bytes, double unit) {
  if (bytes == 0) return "0";
  const char* suffix = unit == kMega ? "M" : unit == kKilo ? "K" : "b";
  return Number(bytes / unit) + suffix;
}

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

std::string TrafficChartSvg(const TrafficSeries& series) {
  const std::vector<TrafficPoint>& points = series.points();
  const char* noun = StepNoun(series.step());
  constexpr int kHeight = 360;
  constexpr int kLeft = 72;
  constexpr int kRight = 16;
  constexpr int kTop = 40;
  constexpr int kBottom = 56;
  const double plotWidth = kWidth - kLeft - kRight;
  const double half = (kHeight - kTop - kBottom) / 2.0;
  const double axisY = kTop + half;

  double top = 0;
  for (const TrafficPoint& p : points) {
    top =
        std::max({top, Real6ToDouble(p.bytesSent.Value()), Real6ToDouble(p.bytesReceived.Value())});
  }
  const double unit = UnitFor(top);
  const double step = top > 0 ? NiceStep(top, unit) : unit;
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
      ". The table below gives each system's figures.</desc>";
  svg += Legend(kLeft, 10);
  svg += "<text class=\"axis-title\" x=\"" + std::to_string(kWidth - kRight) +
         "\" y=\"22\" text-anchor=\"end\">Sent above, received below, per " + noun + "</text>";

  // Grid lines and labels, the same magnitudes up and down.
  for (double tick = 0; tick <= scaleTop * 1.0000001; tick += step) {
    for (const int side : {-1, 1}) {
      if (tick == 0 && side == 1) continue;
      const double y = axisY - side * (tick / scaleTop) * half;
      svg += "<line class=\"grid\" x1=\"" + Number(kLeft) + "\" x2=\"" + Number(kWidth - kRight) +
             "\" y1=\"" + Number(y) + "\" y2=\"" + Number(y) + "\"/>";
      svg += "<text class=\"tick\" x=\"" + Number(kLeft - 6) + "\" y=\"" + Number(y + 4) +
             "\" text-anchor=\"end\">" + AxisBytes(tick, unit) + "</text>";
    }
  }

  const double slot = points.empty() ? plotWidth : plotWidth / static_cast<double>(points.size());
  const double barWidth = std::max(slot * 0.8, 0.5);
  const size_t labelEvery = std::max<size_t>(1, (points.size() + 7) / 8);
  for (size_t i = 0; i < points.size(); ++i) {
    const TrafficPoint& p = points[i];
    const double x = kLeft + slot * static_cast<double>(i) + (slot - barWidth) / 2;
    const double sent = std::max(0.0, Real6ToDouble(p.bytesSent.Value()));
    const double received = std::max(0.0, Real6ToDouble(p.bytesReceived.Value()));
    const std::string label = PointLabel(p, series.step());
    svg += "<g><title>" + label + ": sent " + Trimmed(FormatBytes(p.bytesSent.Value())) +
           ", received " + Trimmed(FormatBytes(p.bytesReceived.Value())) + "</title>";
    if (sent > 0) {
      const double h = sent / scaleTop * half;
      svg += "<rect x=\"" + Number(x) + "\" y=\"" + Number(axisY - h) + "\" width=\"" +
             Number(barWidth) + "\" height=\"" + Number(h) + "\" fill=\"" + kSentFill + "\"/>";
    }
    if (received > 0) {
      const double h = received / scaleTop * half;
      svg += "<rect x=\"" + Number(x) + "\" y=\"" + Number(axisY) + "\" width=\"" +
             Number(barWidth) + "\" height=\"" + Number(h) + "\" fill=\"" + kReceivedFill +
             "\" stroke=\"" + kInk + "\" stroke-width=\"" + (barWidth > 3 ? "0.6" : "0.2") + "\"/>";
    }
    svg += "</g>";
    if (i % labelEvery == 0) {
      const double cx = kLeft + slot * (static_cast<double>(i) + 0.5);
      svg += "<line class=\"axis\" x1=\"" + Number(cx) + "\" x2=\"" + Number(cx) + "\" y1=\"" +
             Number(kHeight - kBottom) + "\" y2=\"" + Number(kHeight - kBottom + 5) + "\"/>";
      svg += "<text class=\"tick\" x=\"" + Number(cx) + "\" y=\"" + Number(kHeight - kBottom + 20) +
             "\" text-anchor=\"middle\">" + label + "</text>";
    }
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

std::string TopSystemsSvg(const std::vector<SystemTotals>& systems, size_t count) {
  struct Ranked {
    const SystemTotals* system;
    double sent;
    double received;
  };
  std::vector<Ranked> ranked;
  for (const SystemTotals& s : systems) {
    ranked.push_back({&s, std::max(0.0, Real6ToDouble(s.bytesSent)),
                      std::max(0.0, Real6ToDouble(s.bytesReceived))});
  }
  // Most traffic first; equal traffic in address order, as the list is.
  std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
    return a.sent + a.received > b.sent + b.received;
  });
  if (ranked.size() > count) ranked.resize(count);

  constexpr int kLeft = 170;
  constexpr int kRight = 110;
  constexpr int kTop = 40;
  constexpr int kRow = 26;
  const int height = kTop + kRow * static_cast<int>(std::max<size_t>(ranked.size(), 1)) + 40;
  const double plotWidth = kWidth - kLeft - kRight;
  double top = 0;
  for (const Ranked& r : ranked) top = std::max(top, r.sent + r.received);
  const double unit = UnitFor(top);
  const double step = top > 0 ? NiceStep(top, unit) : unit;
  const double scaleTop = top > 0 ? std::ceil(top / step) * step : step;

  std::string svg = "<svg class=\"chart\" viewBox=\"0 0 " + std::to_string(kWidth) + " " +
                    std::to_string(height) +
                    "\" role=\"img\" aria-labelledby=\"top-title top-desc\">";
  svg += "<title id=\"top-title\">The " + std::to_string(ranked.size()) +
         " systems with the most traffic</title>";
  svg +=
      "<desc id=\"top-desc\">One bar per system, bytes sent then bytes received, longest "
      "first.";
  for (const Ranked& r : ranked) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on
    // a string literal followed by a temporary.
    svg += ' ';
    svg += FormatNodeAddress(r.system->address);
    svg += ": sent ";
    svg += Trimmed(FormatBytes(r.system->bytesSent));
    svg += ", received ";
    svg += Trimmed(FormatBytes(r.system->bytesReceived));
    svg += '.';
  }
  svg += "</desc>";
  svg += Legend(kLeft, 10);
  const double bottom = kTop + kRow * static_cast<double>(std::max<size_t>(ranked.size(), 1));
  for (double tick = 0; tick <= scaleTop * 1.0000001; tick += step) {
    const double x = kLeft + tick / scaleTop * plotWidth;
    svg += "<line class=\"grid\" x1=\"" + Number(x) + "\" x2=\"" + Number(x) + "\" y1=\"" +
           Number(kTop) + "\" y2=\"" + Number(bottom) + "\"/>";
    svg += "<text class=\"tick\" x=\"" + Number(x) + "\" y=\"" + Number(bottom + 18) +
           "\" text-anchor=\"middle\">" + AxisBytes(tick, unit) + "</text>";
  }
  for (size_t i = 0; i < ranked.size(); ++i) {
    const Ranked& r = ranked[i];
    const double y = kTop + kRow * static_cast<double>(i) + 4;
    const double sentWidth = r.sent / scaleTop * plotWidth;
    const double receivedWidth = r.received / scaleTop * plotWidth;
    const std::string address = FormatNodeAddress(r.system->address);
    svg += "<g><title>" + address + ": sent " + Trimmed(FormatBytes(r.system->bytesSent)) +
           ", received " + Trimmed(FormatBytes(r.system->bytesReceived)) + "</title>";
    svg += "<text class=\"label\" x=\"" + Number(kLeft - 8) + "\" y=\"" + Number(y + 13) +
           "\" text-anchor=\"end\">" + address + "</text>";
    if (sentWidth > 0) {
      svg += "<rect x=\"" + Number(kLeft) + "\" y=\"" + Number(y) + "\" width=\"" +
             Number(sentWidth) + "\" height=\"18\" fill=\"" + kSentFill + "\"/>";
    }
    if (receivedWidth > 0) {
      svg += "<rect x=\"" + Number(kLeft + sentWidth) + "\" y=\"" + Number(y) + "\" width=\"" +
             Number(receivedWidth) + "\" height=\"18\" fill=\"" + kReceivedFill + "\" stroke=\"" +
             kInk + "\" stroke-width=\"0.6\"/>";
    }
    svg += "<text class=\"label\" x=\"" + Number(kLeft + sentWidth + receivedWidth + 6) +
           "\" y=\"" + Number(y + 13) + "\">" + AxisBytes(r.sent + r.received, unit) +
           "</text></g>";
  }
  svg += "<line class=\"axis\" x1=\"" + Number(kLeft) + "\" x2=\"" + Number(kLeft) + "\" y1=\"" +
         Number(kTop) + "\" y2=\"" + Number(bottom) + "\"/>";
  svg += "</svg>";
  return svg;
}

}  // namespace lumatrak
