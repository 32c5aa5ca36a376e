/*
 * Builds the page's links section: a table with a row per system, the most troubled first, then
 * the chart of failed sessions. model.links runs parallel to model.systems, so the sort moves
 * indexes and leaves both lists as they are. The order and the rows both take the last day seen
 * from SeenOf, which keeps the days shown in step with the order. A figure that is not known gives
 * a blank cell, so that it is not read as 0.
 */
#include "report/html_links.h"

#include <algorithm>
#include <numeric>

#include "report/calendar.h"
#include "report/failure_chart.h"
#include "report/scaled_units.h"
#include "report/svg_charts.h"
#include "store/node_address.h"

namespace lumatrak {
namespace {

// Escapes its text, so callers pass plain text and not markup.
std::string Cell(const std::string& text) { return "<td>" + EscapeHtml(text) + "</td>"; }

// A known zero is shown as 0, an unknown figure as an empty cell, whatever its counter holds.
std::string Count(bool known, uint64_t value) {
  return Cell(known ? std::to_string(value) : std::string());
}

// An end the walk cannot reach (a 13th month, day 0 or 32) ends it after
// December 31 of its year, as the series takes it.
DateTriple ReadableEnd(const DateTriple& end) {
  if (end.month == 0 || end.month > 12 || end.day == 0 || end.day > 31) {
    return {12, 31, end.year};
  }
  return end;
}

// Bytes moved per second online, in the report's units; blank without time.
std::string EffectiveRate(const SystemTotals& system, const LinkSums& sums) {
  // Known but zero seconds are caught here too, as the rate divides by them.
  if (!sums.Knows(LinkFigures::kOnline) || sums.secondsOnline == 0) return "";
  // Each direction is raised to 0 by itself, so a negative count in one does not lessen the other.
  // 1048576 bytes in 1024 seconds give a rate of 1024.
  const double bytes = std::max(0.0, Real6ToDouble(system.bytesSent)) +
                       std::max(0.0, Real6ToDouble(system.bytesReceived));
  const auto rate = static_cast<int64_t>(bytes / static_cast<double>(sums.secondsOnline));
  return FormatScaledBytes(static_cast<uint64_t>(std::max<int64_t>(rate, 0))) + "/s";
}

// The share of the known sessions that failed, for ordering.
double FailedShare(const LinkSums& sums) {
  const uint64_t all = sums.sessionsOk() + sums.sessionsFailed();
  // A system without known sessions gets 0 and so ranks with those that had no failure.
  return all == 0 ? 0 : static_cast<double>(sums.sessionsFailed()) / static_cast<double>(all);
}

// A system's last day seen and the days since, the store's when given.
struct Seen {
  DateTriple day;
  int64_t daysSince;  // -1: never seen
};

// The day and the count come from the same source: the store's list counted to its last stored
// day, or the range's own day counted to the range's end. An index past the store's list falls
// back to the range.
Seen SeenOf(const ReportModel& model, const StoreLastSeenDays* store, size_t i) {
  if (store == nullptr || i >= store->days.size()) {
    return {model.links[i].lastSeen, DaysSinceSeen(model.links[i], model.end)};
  }
  const DateTriple& day = store->days[i];
  // Tested before any serial is taken, as a day that is not valid has none to subtract.
  if (!day.valid()) return {day, -1};
  return {day, DaySerial(store->lastStoredDay) - DaySerial(day)};
}

}  // namespace

int64_t DaysSinceSeen(const SystemLinks& links, const DateTriple& end) {
  if (links.lastSeen.month == 0) return -1;
  // An end in month 13 of 2009 is counted as December 31, so a system last seen on December 1
  // gives 30.
  return DaySerial(ReadableEnd(end)) - DaySerial(links.lastSeen);
}

std::vector<size_t> LinksInTroubleOrder(const ReportModel& model, const StoreLastSeenDays* seen) {
  // The indexes are used on model.links as well, so it must be as long as model.systems;
  // LinksSectionHtml checks this before it calls.
  std::vector<size_t> order(model.systems.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Counted once per system, not per comparison: a hub has thousands.
  std::vector<int64_t> quietDays(model.systems.size());
  for (size_t i = 0; i < quietDays.size(); ++i) {
    const int64_t days = SeenOf(model, seen, i).daysSince;
    // Never seen is -1, which would sort as the least quiet; the largest value puts it first
    // instead.
    quietDays[i] = days < 0 ? INT64_MAX : days;
  }
  const auto quiet = [&quietDays](size_t i) { return quietDays[i]; };
  // The stable sort leaves systems that tie on all three keys in the order of the model.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const LinkSums& sa = model.links[a].sums;
    const LinkSums& sb = model.links[b].sums;
    if (quiet(a) != quiet(b)) return quiet(a) > quiet(b);
    // 2 failed of 4 come before 10 of 40, as a half is more than a quarter. Only equal shares go
    // on to the count, where 10 of 20 come before 1 of 2.
    if (FailedShare(sa) != FailedShare(sb)) return FailedShare(sa) > FailedShare(sb);
    return sa.sessionsFailed() > sb.sessionsFailed();
  });
  return order;
}

std::string LinksSectionHtml(const ReportModel& model, const StoreLastSeenDays* seen) {
  // The rows read model.links at the index of each system, so lists of different lengths must not
  // get past here.
  if (!model.linksRead || model.links.size() != model.systems.size() || model.systems.empty()) {
    return "";
  }
  // Names the day that SeenOf counts to, so it has to make the same choice between the store and
  // the range.
  const std::string lastSeenText =
      seen != nullptr
          ? "Last seen is the last day in the store with traffic or a session that ended OK; the "
            "days since are counted to " +
                IsoDateText(seen->lastStoredDay) + ", the last day the store holds."
          : "Last seen is the last day of the range with traffic or a session that ended OK; the "
            "days since are counted to " +
                IsoDateText(ReadableEnd(model.end)) + ", the end of the range.";
  std::string html = "<section aria-labelledby=\"links\">\n<h2 id=\"links\">Links</h2>\n";
  html +=
      "<table class=\"links\">\n<caption>Sessions, calls, files and time online per system, the "
      "links that "
      "have gone quiet or fail most first. A blank cell is a figure the log did not tell, or a "
      "day stored before such figures were kept; those days are left out of the sums. The rate "
      "is the bytes sent and received per second online. " +
      lastSeenText +
      "</caption>\n<thead><tr><th scope=\"col\">System</th>"
      "<th scope=\"col\">In OK</th><th scope=\"col\">In failed</th>"
      "<th scope=\"col\">Out OK</th><th scope=\"col\">Out failed</th>"
      "<th scope=\"col\">Unanswered calls</th><th scope=\"col\">Files sent</th>"
      "<th scope=\"col\">Files received</th><th scope=\"col\">Time online</th>"
      "<th scope=\"col\">Rate</th><th scope=\"col\">Last seen</th>"
      "<th scope=\"col\">Days since</th></tr></thead>\n<tbody>\n";
  for (const size_t i : LinksInTroubleOrder(model, seen)) {
    const SystemLinks& links = model.links[i];
    const LinkSums& s = links.sums;
    // Sessions, files and time online are each known or unknown by themselves, so a row can show
    // one group and leave another blank.
    const bool sessions = s.Knows(LinkFigures::kSessions);
    const bool files = s.Knows(LinkFigures::kFiles);
    const Seen last = SeenOf(model, seen, i);
    html += "<tr><th scope=\"row\">" + FormatNodeAddress(model.systems[i].address) + "</th>";
    // With the row's own head these make 12 cells, in the order of the column heads above; a cell
    // added or moved here needs the same change there.
    html += Count(sessions, s.sessionsInOk) + Count(sessions, s.sessionsInFailed) +
            Count(sessions, s.sessionsOutOk) + Count(sessions, s.sessionsOutFailed) +
            Count(sessions, s.callsUnanswered) + Count(files, s.filesSent) +
            Count(files, s.filesReceived) +
            Cell(s.Knows(LinkFigures::kOnline) ? FormatDaysDuration(s.secondsOnline) : "") +
            Cell(EffectiveRate(model.systems[i], s)) +
            Cell(last.daysSince >= 0 ? IsoDateText(last.day)
                 : seen != nullptr   ? "never"
                                     : "not in range") +
            Cell(last.daysSince < 0 ? "" : std::to_string(last.daysSince));
    html += "</tr>\n";
  }
  html += "</tbody>\n</table>\n</section>\n";
  html += "<section aria-labelledby=\"failed\">\n<h2 id=\"failed\">Failed sessions</h2>\n";
  // Without this test a range with unknown sessions would show an empty chart, which reads as no
  // failures.
  if (model.linkTotals.Knows(LinkFigures::kSessions)) {
    html += "<figure>" + FailureChartSvg(model.series) + "</figure>\n";
  } else {
    html +=
        "<p class=\"note\" id=\"no-sessions\">No day of this range tells how its sessions "
        "ended.</p>\n";
  }
  html += "</section>\n";
  return html;
}

}  // namespace lumatrak
