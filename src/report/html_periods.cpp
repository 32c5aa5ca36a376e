/*
 * Writes the traffic of the range as up to three tables: per year, per month and the busiest days.
 * The days of the model are first summed or picked into lists of DayTotals, and one function then
 * writes each list in the same form. The tables differ only in their texts and in how much of each
 * row's date is shown.
 */
#include "report/html_periods.h"

#include <algorithm>

#include "report/calendar.h"
#include "report/period_totals.h"
#include "report/scaled_units.h"
#include "report/svg_charts.h"

namespace lumatrak {
namespace {

constexpr size_t kBusiestDays = 10;

// Writes its text as it is, without escaping, so it may only be given text free of markup
// characters, such as the formatted figures below.
std::string Cell(const std::string& text) { return "<td>" + text + "</td>"; }

// Whether any of the periods tells its sessions: only then do the tables
// give them columns.
bool AnyKnowsSessions(const std::vector<DayTotals>& periods) {
  for (const DayTotals& p : periods) {
    if (p.links.Knows(LinkFigures::kSessions)) return true;
  }
  return false;
}

// The id names the heading and labels the section, so it must be unique on the page. Heading and
// caption go in unescaped.
std::string Table(const std::string& id, const std::string& heading, const std::string& caption,
                  const char* period, const std::vector<DayTotals>& rows, size_t dateLength) {
  // Decided once for the whole table, so the head and every row have the same number of columns.
  const bool sessions = AnyKnowsSessions(rows);
  std::string html = "<section aria-labelledby=\"" + id + "\">\n<h2 id=\"" + id + "\">" + heading +
                     "</h2>\n<div class=\"wide\"><table>\n<caption>" + caption +
                     "</caption>\n<thead><tr><th scope=\"col\">" + period +
                     "</th><th scope=\"col\">Sent</th><th scope=\"col\">Received</th>"
                     "<th scope=\"col\">Total</th>";
  if (sessions) html += "<th scope=\"col\">Sessions OK</th><th scope=\"col\">Sessions failed</th>";
  html += "</tr></thead>\n<tbody>\n";
  for (const DayTotals& row : rows) {
    const Real6 sent = row.bytesSent.Value();
    const Real6 received = row.bytesReceived.Value();
    // An ISO date cut to 4 characters is its year, to 7 its year and month, and 10 keep the day:
    // 2009, 2009-03, 2009-03-05.
    html += "<tr><th scope=\"row\">" + IsoDateText(row.date).substr(0, dateLength) + "</th>" +
            Cell(FormatScaledBytes(sent)) + Cell(FormatScaledBytes(received)) +
            Cell(FormatScaledBytes(AddReal6(sent, received)));
    if (sessions) {
      // The columns are there if one row knows its sessions; a row that does not still needs its
      // two cells, left blank.
      const bool known = row.links.Knows(LinkFigures::kSessions);
      html += Cell(known ? std::to_string(row.links.sessionsOk()) : "") +
              Cell(known ? std::to_string(row.links.sessionsFailed()) : "");
    }
    html += "</tr>\n";
  }
  html += "</tbody>\n</table></div>\n</section>\n";
  return html;
}

}  // namespace

std::string PeriodsSectionHtml(const ReportModel& model) {
  if (model.days.size() < 2) return "";
  std::string html;
  const char* blank = "A blank session cell is a period whose days did not tell their sessions.";
  const std::vector<DayTotals> years = TotalsByYear(model.days);
  // A single year would only repeat the totals of the range in one row; the same holds for a
  // single month below.
  if (years.size() > 1) {
    html += Table("years", "Per year", std::string("Traffic per year of the range. ") + blank,
                  "Year", years, 4);
  }
  const std::vector<DayTotals> months = TotalsByMonth(model.days);
  if (months.size() > 1) {
    html += Table("months", "Per month", std::string("Traffic per month of the range. ") + blank,
                  "Month", months, 7);
  }
  // The caption counts what there is: with 4 stored days it says 4, though up to 10 are asked for.
  html += Table("busiest", "Busiest days",
                "The " + std::to_string(std::min(kBusiestDays, model.days.size())) +
                    " days of the range with the most bytes sent and received.",
                "Day", BusiestDays(model.days, kBusiestDays), 10);
  return html;
}

}  // namespace lumatrak
