#include "report/html_report.h"

#include "platform/replaced_file.h"
#include "report/calendar.h"
#include "report/html_links.h"
#include "report/svg_charts.h"
#include "store/node_address.h"
#include "text/text.h"

namespace lumatrak {
namespace {

constexpr size_t kTopSystems = 10;

constexpr char kStyle[] = R"(
:root { color-scheme: light; }
body { font-family: system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif;
  color: #222; background: #fff; margin: 0 auto; padding: 1.5rem; max-width: 64rem; line-height: 1.4; }
h1 { font-size: 1.5rem; margin: 0 0 .25rem; }
h2 { font-size: 1.15rem; margin: 2rem 0 .5rem; border-bottom: 1px solid #ccc; }
.range { color: #444; margin: 0 0 1rem; }
dl.totals { display: grid; grid-template-columns: max-content max-content; gap: .15rem 1.5rem; margin: 0; }
dl.totals dt { font-weight: 600; }
dl.totals dd { margin: 0; font-variant-numeric: tabular-nums; text-align: right; }
figure { margin: 0; }
svg.chart { width: 100%; height: auto; font-size: 12px; }
svg .grid { stroke: #ddd; stroke-width: 1; }
svg .axis { stroke: #222; stroke-width: 1; }
svg .tick, svg .label { fill: #222; }
svg .axis-title, svg .legend text { fill: #222; font-size: 13px; }
table { border-collapse: collapse; font-variant-numeric: tabular-nums; min-width: 34rem; }
caption { text-align: left; color: #444; padding-bottom: .4rem; }
th, td { padding: .2rem .8rem; border-bottom: 1px solid #e4e4e4; }
thead th { border-bottom: 2px solid #222; text-align: right; }
thead th:first-child, tbody th, tfoot th { text-align: left; }
td { text-align: right; white-space: nowrap; }
tbody th { font-weight: normal; white-space: nowrap; }
tfoot th, tfoot td { border-top: 2px solid #222; font-weight: 600; }
table.links th, table.links td { padding: .2rem .45rem; }
.note { color: #444; }
footer { margin-top: 2rem; color: #666; font-size: .85rem; }
@media print {
  body { padding: 0; max-width: none; font-size: 10pt; }
  section { break-inside: avoid-page; }
  figure, tr { break-inside: avoid; }
  h2 { break-after: avoid; }
}
)";

std::string Trimmed(const std::string& text) {
  const size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? text : text.substr(start);
}

std::string Bytes(const Real6& value) { return Trimmed(FormatBytes(value)); }

std::string Cell(const std::string& text) { return "<td>" + EscapeHtml(text) + "</td>"; }

std::string Head(const std::string& title) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         // Nothing outside the page may be fetched: no script, font, image or style.
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
         "style-src 'unsafe-inline'\">\n"
         "<title>" +
         EscapeHtml(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<main>\n";
}

std::string RangeLine(const ReportModel& model) {
  return "<p class=\"range\">From " + IsoDateText(model.start) + " to " + IsoDateText(model.end) +
         "</p>\n";
}

std::string TotalsBlock(const ReportModel& model, ReportLayout layout) {
  const ReportTotals& t = model.totals;
  std::string html = "<section aria-labelledby=\"totals\">\n<h2 id=\"totals\">Totals</h2>\n";
  html += "<dl class=\"totals\">\n";
  html += "<dt>Systems Contacted</dt><dd>" + IntToText(t.systems) + "</dd>\n";
  if (layout == ReportLayout::kCombined) {
    html +=
        "<dt>Connect Time</dt><dd>" + FormatDuration(t.sendSeconds + t.receiveSeconds) + "</dd>\n";
  } else {
    html += "<dt>Send Time</dt><dd>" + FormatDuration(t.sendSeconds) + "</dd>\n";
    html += "<dt>Receive Time</dt><dd>" + FormatDuration(t.receiveSeconds) + "</dd>\n";
  }
  html += "<dt>Data Sent</dt><dd>" + Bytes(t.bytesSent) + "</dd>\n";
  html += "<dt>Data Received</dt><dd>" + Bytes(t.bytesReceived) + "</dd>\n";
  html += "</dl>\n</section>\n";
  return html;
}

std::string SystemsTable(const ReportModel& model, ReportLayout layout) {
  const bool combined = layout == ReportLayout::kCombined;
  std::string html = "<section aria-labelledby=\"systems\">\n<h2 id=\"systems\">Systems</h2>\n";
  html +=
      "<table>\n<caption>Bytes and time per system, " +
      std::string(combined ? "the send and receive time together" : "send and receive time apart") +
      "; b are bytes, K kilobytes and M megabytes.</caption>\n<thead><tr>"
      "<th scope=\"col\">System</th>";
  if (combined) {
    html +=
        "<th scope=\"col\">Sent</th><th scope=\"col\">Received</th>"
        "<th scope=\"col\">Total Time</th>";
  } else {
    html +=
        "<th scope=\"col\">Sent</th><th scope=\"col\">Send Time</th>"
        "<th scope=\"col\">Received</th><th scope=\"col\">Receive Time</th>";
  }
  html += "</tr></thead>\n<tbody>\n";
  for (const SystemTotals& s : model.systems) {
    html += "<tr><th scope=\"row\">" + FormatNodeAddress(s.address) + "</th>";
    if (combined) {
      html += Cell(Bytes(s.bytesSent)) + Cell(Bytes(s.bytesReceived)) +
              Cell(FormatDuration(static_cast<__int128>(s.sendSeconds) + s.receiveSeconds));
    } else {
      html += Cell(Bytes(s.bytesSent)) + Cell(FormatDuration(s.sendSeconds)) +
              Cell(Bytes(s.bytesReceived)) + Cell(FormatDuration(s.receiveSeconds));
    }
    html += "</tr>\n";
  }
  html += "</tbody>\n";
  const ReportTotals& t = model.totals;
  html += "<tfoot><tr><th scope=\"row\">Totals</th>";
  if (combined) {
    html += Cell(Bytes(t.bytesSent)) + Cell(Bytes(t.bytesReceived)) +
            Cell(FormatDuration(t.sendSeconds + t.receiveSeconds));
  } else {
    html += Cell(Bytes(t.bytesSent)) + Cell(FormatDuration(t.sendSeconds)) +
            Cell(Bytes(t.bytesReceived)) + Cell(FormatDuration(t.receiveSeconds));
  }
  html += "</tr></tfoot>\n</table>\n</section>\n";
  return html;
}

}  // namespace

std::string HtmlPage(const ReportModel& model, ReportLayout layout) {
  // The title line of the text report, dates as it prints them.
  const std::string title = FormatTitle(model.start, model.end);
  std::string html = Head(title);
  html += "<h1>" + EscapeHtml(title) + "</h1>\n";
  html += RangeLine(model);
  if (!model.anyStored) {
    html += "<p class=\"note\" id=\"nothing-stored\">Nothing is stored for this range.</p>\n";
  } else {
    html += TotalsBlock(model, layout);
    html += "<section aria-labelledby=\"traffic\">\n<h2 id=\"traffic\">Traffic</h2>\n<figure>" +
            TrafficChartSvg(model.series) + "</figure>\n</section>\n";
    if (model.systems.empty()) {
      html +=
          "<p class=\"note\" id=\"no-system\">No system of this range passes the address "
          "lists.</p>\n";
    } else {
      html += "<section aria-labelledby=\"top\">\n<h2 id=\"top\">Most traffic</h2>\n<figure>" +
              TopSystemsSvg(model.systems, kTopSystems) + "</figure>\n</section>\n";
    }
    html += SystemsTable(model, layout);
    html += LinksSectionHtml(model);
  }
  html +=
      "</main>\n<footer>Made by Lumatrak from its statistics files.</footer>\n</body>\n</html>\n";
  return html;
}

void WriteHtmlReport(FileSystem& fs, const std::string& name, const ReportModel& model,
                     ReportLayout layout) {
  ReplacedFile file(fs, name);
  file.Write(HtmlPage(model, layout));
  file.Commit();
}

}  // namespace lumatrak
