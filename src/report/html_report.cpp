/*
 * Assembles the report as one HTML page that carries its own style, and writes it to a file. The
 * page is built as a string, section by section in reading order, from a model that is only read.
 * What the range holds decides the sections: nothing stored leaves a single note, a single day
 * shows its systems in place of a course over time, and the period and link sections may come back
 * empty. The charts' markup names classes that get their colours from the style here, so the class
 * names must match on both sides.
 */
#include "report/html_report.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "platform/replaced_file.h"
#include "report/calendar.h"
#include "report/html_links.h"
#include "report/html_periods.h"
#include "report/scaled_units.h"
#include "report/svg_charts.h"
#include "store/node_address.h"
#include "text/text.h"

namespace lumatrak {
namespace {

constexpr size_t kTopSystems = 10;
// A one-day page's chart names this many systems, the rest as one bar.
constexpr size_t kDaySystems = 20;

// Colours as variables, so one rule set serves the light scheme, the dark
// one and print (black on white, whatever the screen prefers).
constexpr char kStyle[] = R"(
:root { color-scheme: light dark;
  --fg: #222; --bg: #fff; --muted: #444; --faint: #595959; --rule: #ccc; --row: #e4e4e4;
  --grid: #ddd; --ink: #222; --sent: #1f3f66; --received: #a9c8e8;
  --fail-refused: #1f3f66; --fail-timeout: #e69f00; --fail-password: #a9c8e8; --fail-other: #6b6b6b; }
@media (prefers-color-scheme: dark) {
  :root { --fg: #e8e8e8; --bg: #16181b; --muted: #c4c4c4; --faint: #ababab; --rule: #555;
    --row: #33363a; --grid: #3c3f44; --ink: #e0e0e0; --sent: #9cc8f5; --received: #2f5680;
    --fail-refused: #9cc8f5; --fail-timeout: #f0b030; --fail-password: #2f5680;
    --fail-other: #8a8a8a; }
}
body { font-family: system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif;
  color: var(--fg); background: var(--bg); margin: 0 auto; padding: 1.5rem; max-width: 64rem;
  line-height: 1.4; }
h1 { font-size: 1.5rem; margin: 0 0 .25rem; }
h2 { font-size: 1.15rem; margin: 2rem 0 .5rem; border-bottom: 1px solid var(--rule); }
.made { color: var(--muted); margin: 0 0 1rem; }
dl.totals { display: grid; grid-template-columns: max-content max-content; gap: .15rem 1.5rem; margin: 0; }
dl.totals dt { font-weight: 600; }
dl.totals dd { margin: 0; font-variant-numeric: tabular-nums; text-align: right; }
figure { margin: 0; }
svg.chart { width: 100%; height: auto; font-size: 12px; }
svg .grid { stroke: var(--grid); stroke-width: 1; }
svg .axis { stroke: var(--ink); stroke-width: 1; }
svg .tick, svg .label { fill: var(--fg); }
svg .axis-title, svg .legend text { fill: var(--fg); font-size: 13px; }
svg .sent { fill: var(--sent); }
svg .received { fill: var(--received); stroke: var(--ink); }
svg .legend .received { stroke-width: 1; }
svg .cut { fill: none; stroke: var(--bg); stroke-width: 3; }
svg .fail-refused { fill: var(--fail-refused); stroke: var(--ink); }
svg .fail-timeout { fill: var(--fail-timeout); stroke: var(--ink); }
svg .fail-password { fill: var(--fail-password); stroke: var(--ink); }
svg .fail-other { fill: var(--fail-other); stroke: var(--ink); }
.wide { overflow-x: auto; }
table { border-collapse: collapse; font-variant-numeric: tabular-nums; min-width: 34rem; }
caption { text-align: left; color: var(--muted); padding-bottom: .4rem; }
th, td { padding: .2rem .8rem; border-bottom: 1px solid var(--row); }
thead th { border-bottom: 2px solid var(--ink); text-align: right; }
thead th:first-child, tbody th, tfoot th { text-align: left; }
td { text-align: right; white-space: nowrap; }
tbody th { font-weight: normal; white-space: nowrap; }
tfoot th, tfoot td { border-top: 2px solid var(--ink); font-weight: 600; }
table.links th, table.links td { padding: .2rem .45rem; }
.note { color: var(--muted); }
footer { margin-top: 2rem; color: var(--faint); font-size: .85rem; }
@media print {
  :root { color-scheme: light;
    --fg: #000; --bg: #fff; --muted: #333; --faint: #444; --rule: #999; --row: #ccc;
    --grid: #ccc; --ink: #000; --sent: #1f3f66; --received: #a9c8e8;
    --fail-refused: #1f3f66; --fail-timeout: #e69f00; --fail-password: #a9c8e8;
    --fail-other: #6b6b6b; }
  body { padding: 0; max-width: none; font-size: 10pt; }
  .wide { overflow: visible; }
  section { break-inside: avoid-page; }
  figure, tr { break-inside: avoid; }
  h2 { break-after: avoid; }
}
)";

// Escapes its text, so a cell cannot hold markup; an empty text gives a blank cell that still
// keeps its column.
std::string Cell(const std::string& text) { return "<td>" + EscapeHtml(text) + "</td>"; }

// Leaves the html, body and main elements open; the last text HtmlPage appends closes them. The
// policy blocks every kind of load by default and allows inline style, without which the style
// block in this head would not apply. The title is escaped here, so it is to be passed as plain
// text.
std::string Head(const std::string& title) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         // Nothing outside the page may be fetched: no script, font, image or style.
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
         "style-src 'unsafe-inline'\">\n"
         "<title>" +
         EscapeHtml(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<main>\n";
}

// Compares the three fields as they are, so two dates are the same only when written the same.
bool SameDate(const DateTriple& a, const DateTriple& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

// "1995-01-01 to 2009-12-31", or the one date of a one-day range.
std::string RangeText(const ReportModel& model) {
  if (SameDate(model.start, model.end)) return IsoDateText(model.start);
  return IsoDateText(model.start) + " to " + IsoDateText(model.end);
}

std::string MadeText(const CalendarTime& made) {
  // Longer than the 16 characters of an ordinary time such as 2009-03-05 14:07; snprintf cuts
  // anything that would not fit.
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", made.date.year, made.date.month,
                made.date.day, made.hour, made.minute);
  return text;
}

// Takes the sums ready made from the model. The layout only decides whether the two times are
// added into one entry or given apart, as it does for the columns of the systems table.
std::string TotalsBlock(const ReportModel& model, ReportLayout layout) {
  const ReportTotals& t = model.totals;
  std::string html = "<section aria-labelledby=\"totals\">\n<h2 id=\"totals\">Totals</h2>\n";
  html += "<dl class=\"totals\">\n";
  html += "<dt>Systems Contacted</dt><dd>" + IntToText(t.systems) + "</dd>\n";
  if (layout == ReportLayout::kCombined) {
    html += "<dt>Connect Time</dt><dd>" + FormatDaysDuration(t.sendSeconds + t.receiveSeconds) +
            "</dd>\n";
  } else {
    html += "<dt>Send Time</dt><dd>" + FormatDaysDuration(t.sendSeconds) + "</dd>\n";
    html += "<dt>Receive Time</dt><dd>" + FormatDaysDuration(t.receiveSeconds) + "</dd>\n";
  }
  html += "<dt>Data Sent</dt><dd>" + FormatScaledBytes(t.bytesSent) + "</dd>\n";
  html += "<dt>Data Received</dt><dd>" + FormatScaledBytes(t.bytesReceived) + "</dd>\n";
  // This is the first section with scaled figures, so the note on their units stands here, ahead
  // of the tables that use them too.
  html += "</dl>\n<p class=\"note\" id=\"units\">" + std::string(kScaledUnitsNote) + "</p>\n";
  html += "</section>\n";
  return html;
}

// The systems busiest first (bytes sent and received together); equal
// traffic in address order, as the model holds them.
std::vector<size_t> ByTraffic(const std::vector<SystemTotals>& systems) {
  // Worked out once per system and not in each comparison. The doubles serve only to order the
  // systems; the figures shown are formatted from the Real6 values. A negative count is taken as
  // 0, so it does not lessen the other direction.
  std::vector<double> traffic;
  traffic.reserve(systems.size());
  for (const SystemTotals& s : systems) {
    traffic.push_back(std::max(0.0, Real6ToDouble(s.bytesSent)) +
                      std::max(0.0, Real6ToDouble(s.bytesReceived)));
  }
  // Indexes are sorted and not the systems, because the same index also finds the system's entry
  // in model.links. Traffic of 5, 9 and 5 gives the order 1, 0, 2.
  std::vector<size_t> order(systems.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&traffic](size_t a, size_t b) { return traffic[a] > traffic[b]; });
  return order;
}

// Gives two cells in either case, blank when the sessions are not known, so that rows and foot
// keep their columns. The foot passes the totals of all systems through here as well.
std::string SessionCells(const LinkSums& sums) {
  const bool known = sums.Knows(LinkFigures::kSessions);
  return Cell(known ? std::to_string(sums.sessionsOk()) : "") +
         Cell(known ? std::to_string(sums.sessionsFailed()) : "");
}

std::string SystemsTable(const ReportModel& model, ReportLayout layout) {
  const bool combined = layout == ReportLayout::kCombined;
  // Session columns only where some day of the range told its sessions.
  const bool sessions = model.linksRead && model.links.size() == model.systems.size() &&
                        model.linkTotals.Knows(LinkFigures::kSessions);
  std::string html = "<section aria-labelledby=\"systems\">\n<h2 id=\"systems\">Systems</h2>\n";
  html +=
      "<div class=\"wide\"><table>\n<caption>Bytes and time per system, the most traffic "
      "first, " +
      std::string(combined ? "the send and receive time together" : "send and receive time apart") +
      (sessions ? "; a blank session cell is a system whose days did not tell them" : "") +
      ".</caption>\n<thead><tr><th scope=\"col\">System</th>";
  // The combined layout has 4 columns with the system's own, the separate one 5, and the session
  // columns add 2 to either. The rows and the foot below branch on the same two flags and must
  // keep this order.
  if (combined) {
    html +=
        "<th scope=\"col\">Sent</th><th scope=\"col\">Received</th>"
        "<th scope=\"col\">Total Time</th>";
  } else {
    html +=
        "<th scope=\"col\">Sent</th><th scope=\"col\">Send Time</th>"
        "<th scope=\"col\">Received</th><th scope=\"col\">Receive Time</th>";
  }
  if (sessions) html += "<th scope=\"col\">Sessions OK</th><th scope=\"col\">Sessions failed</th>";
  html += "</tr></thead>\n<tbody>\n";
  // The index runs over the systems by traffic, and the link figures are read with the same index,
  // so each row stays with its own system.
  for (const size_t i : ByTraffic(model.systems)) {
    const SystemTotals& s = model.systems[i];
    html += "<tr><th scope=\"row\">" + FormatNodeAddress(s.address) + "</th>";
    if (combined) {
      // Widened to 128 bits before the two times are added.
      html += Cell(FormatScaledBytes(s.bytesSent)) + Cell(FormatScaledBytes(s.bytesReceived)) +
              Cell(FormatDaysDuration(static_cast<__int128>(s.sendSeconds) + s.receiveSeconds));
    } else {
      html += Cell(FormatScaledBytes(s.bytesSent)) + Cell(FormatDaysDuration(s.sendSeconds)) +
              Cell(FormatScaledBytes(s.bytesReceived)) + Cell(FormatDaysDuration(s.receiveSeconds));
    }
    if (sessions) html += SessionCells(model.links[i].sums);
    html += "</tr>\n";
  }
  html += "</tbody>\n";
  // The foot shows the model's own totals and does not add up the rows, so it matches the totals
  // section at the top of the page.
  const ReportTotals& t = model.totals;
  html += "<tfoot><tr><th scope=\"row\">Totals</th>";
  if (combined) {
    html += Cell(FormatScaledBytes(t.bytesSent)) + Cell(FormatScaledBytes(t.bytesReceived)) +
            Cell(FormatDaysDuration(t.sendSeconds + t.receiveSeconds));
  } else {
    html += Cell(FormatScaledBytes(t.bytesSent)) + Cell(FormatDaysDuration(t.sendSeconds)) +
            Cell(FormatScaledBytes(t.bytesReceived)) + Cell(FormatDaysDuration(t.receiveSeconds));
  }
  if (sessions) html += SessionCells(model.linkTotals);
  html += "</tr></tfoot>\n</table></div>\n</section>\n";
  return html;
}

// The step is tested as well as the count, as a single point of a longer step can stand for a
// whole week, month or year.
bool OneDay(const TrafficSeries& series) {
  return series.step() == SeriesStep::kDay && series.points().size() == 1;
}

// One day has no course to chart: its systems are the picture.
std::string DaySystemsSection(const ReportModel& model) {
  // Needs a series with a point in it; HtmlPage calls this only after OneDay has found exactly
  // one.
  const std::string day = IsoDateText(model.series.points().front().first);
  SystemBarsChart chart;
  chart.id = "day";
  chart.count = kDaySystems;
  chart.others = true;
  // With 27 systems the title tells of 20 and of the 7 others together. With 20 or fewer nothing
  // is left over, and the title speaks of all the systems.
  chart.title = model.systems.size() > kDaySystems
                    ? "The " + std::to_string(kDaySystems) + " systems with the most traffic on " +
                          day + ", and the " + std::to_string(model.systems.size() - kDaySystems) +
                          " others together"
                    : "The systems of " + day + ", the most traffic first";
  // Uses the id "traffic", as TrafficSections does. HtmlPage calls one of the two and not both, so
  // the id stays unique on the page.
  return "<section aria-labelledby=\"traffic\">\n<h2 id=\"traffic\">Traffic on " + day +
         "</h2>\n<figure>" + SystemBarsSvg(model.systems, chart) + "</figure>\n</section>\n";
}

// The chart over time is drawn even when there are no systems; the chart of the busiest ones needs
// at least one.
std::string TrafficSections(const ReportModel& model) {
  std::string html =
      "<section aria-labelledby=\"traffic\">\n<h2 id=\"traffic\">Traffic</h2>\n<figure>" +
      TrafficChartSvg(model.series) + "</figure>\n</section>\n";
  if (!model.systems.empty()) {
    SystemBarsChart chart;
    chart.id = "top";
    chart.count = kTopSystems;
    // The title counts the systems there are: with 3 of them it says 3 and not 10.
    chart.title = "The " + std::to_string(std::min(kTopSystems, model.systems.size())) +
                  " systems with the most traffic";
    html += "<section aria-labelledby=\"top\">\n<h2 id=\"top\">Most traffic</h2>\n<figure>" +
            SystemBarsSvg(model.systems, chart) + "</figure>\n</section>\n";
  }
  return html;
}

}  // namespace

std::string HtmlPage(const ReportModel& model, const HtmlPageOptions& options) {
  // Kept as plain text, because Head and the h1 each escape it themselves; escaping it here as
  // well would show the entities on the page.
  const std::string heading =
      (options.title.empty() ? std::string("Lumatrak") : options.title) + ": " + RangeText(model);
  std::string html = Head(heading);
  html += "<h1>" + EscapeHtml(heading) + "</h1>\n";
  // The time comes from the options and no clock is read here, so the caller decides what the page
  // says.
  html += "<p class=\"made\">Made " + MadeText(options.made) + "</p>\n";
  // Nothing stored is told apart from stored days in which no system passes the lists: the first
  // ends the page after its note, the second still gets its totals and its other sections.
  if (!model.anyStored) {
    html += "<p class=\"note\" id=\"nothing-stored\">Nothing is stored for this range.</p>\n";
  } else {
    html += TotalsBlock(model, options.layout);
    if (model.systems.empty()) {
      html +=
          "<p class=\"note\" id=\"no-system\">No system of this range passes the address "
          "lists.</p>\n";
    }
    // One day without systems would leave the chart of systems with nothing to show, so it takes
    // the ordinary traffic section, which leaves out its own chart of systems in that case.
    html += OneDay(model.series) && !model.systems.empty() ? DaySystemsSection(model)
                                                           : TrafficSections(model);
    // Adds nothing for fewer than two stored days, as the section then comes back as an empty
    // text.
    html += PeriodsSectionHtml(model);
    html += SystemsTable(model, options.layout);
    // Adds nothing when the model holds no link figures. A null lastSeen makes the section count
    // from the range's own days.
    html += LinksSectionHtml(model, options.lastSeen);
  }
  // Closes the elements that Head opened, so it has to be added on every path, also when nothing
  // is stored.
  html +=
      "</main>\n<footer>Made by Lumatrak from its statistics files.</footer>\n</body>\n</html>\n";
  return html;
}

void WriteHtmlReport(FileSystem& fs, const std::string& name, const ReportModel& model,
                     const HtmlPageOptions& options) {
  // The whole page goes out in one write, and Commit comes last: an exception while the page is
  // made or written leaves this function before the commit.
  ReplacedFile file(fs, name);
  file.Write(HtmlPage(model, options));
  file.Commit();
}

}  // namespace lumatrak
