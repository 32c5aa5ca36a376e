#include "report/summary_report.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/replaced_file.h"
#include "report/calendar.h"
#include "report/day_totals.h"
#include "report/period_totals.h"
#include "report/scaled_units.h"

namespace lumatrak {
namespace {

constexpr size_t kBusiestDays = 10;
// A range of at most this many days gets a line per day.
constexpr int64_t kMostDayLines = 62;

constexpr int kLabelWidth = 12;
constexpr int kBytesWidth = 14;
constexpr int kCountWidth = 11;

void AppendRight(std::string& line, const std::string& text, int width) {
  // A text wider than its column keeps one blank before it.
  const int pad = width - static_cast<int>(text.size());
  line.append(pad > 0 ? static_cast<size_t>(pad) : 1, ' ');
  line += text;
}

std::string HeaderLine(const char* label) {
  std::string line = label;
  line.resize(kLabelWidth, ' ');
  AppendRight(line, "Sent", kBytesWidth);
  AppendRight(line, "Received", kBytesWidth);
  AppendRight(line, "Total", kBytesWidth);
  AppendRight(line, "Sessions", kCountWidth);
  AppendRight(line, "Failed", kCountWidth - 3);
  return line;
}

// A period's line; null totals: nothing stored in it.
std::string FiguresLine(const std::string& label, const DayTotals* totals) {
  std::string line = label;
  line.resize(kLabelWidth, ' ');
  if (totals == nullptr) {
    AppendRight(line, "-", kBytesWidth);
    AppendRight(line, "-", kBytesWidth);
    AppendRight(line, "-", kBytesWidth);
    return line;
  }
  const Real6 sent = totals->bytesSent.Value();
  const Real6 received = totals->bytesReceived.Value();
  AppendRight(line, FormatScaledBytes(sent), kBytesWidth);
  AppendRight(line, FormatScaledBytes(received), kBytesWidth);
  AppendRight(line, FormatScaledBytes(AddReal6(sent, received)), kBytesWidth);
  const LinkSums& links = totals->links;
  if (links.Knows(LinkFigures::kSessions)) {
    AppendRight(line, std::to_string(links.sessionsOk() + links.sessionsFailed()), kCountWidth);
    AppendRight(line, std::to_string(links.sessionsFailed()), kCountWidth - 3);
  }
  return line;
}

std::string YearLabel(const DateTriple& date) { return IsoDateText(date).substr(0, 4); }
std::string MonthLabel(const DateTriple& date) { return IsoDateText(date).substr(0, 7); }

bool SameMonth(const DateTriple& a, const DateTriple& b) {
  return a.year == b.year && a.month == b.month;
}

// The totals among `periods` (in walk order) whose date matches, moving
// `next` past them; null when none does.
template <typename Matches>
const DayTotals* Take(const std::vector<DayTotals>& periods, size_t& next, Matches matches) {
  if (next < periods.size() && matches(periods[next].date)) return &periods[next++];
  return nullptr;
}

void AppendSection(std::vector<std::string>& lines, const char* label) {
  lines.emplace_back();
  lines.push_back(HeaderLine(label));
}

}  // namespace

std::vector<std::string> SummaryLines(const ReportModel& model) {
  const DateTriple& start = model.start;
  const DateTriple& end = model.end;
  std::vector<std::string> lines;
  lines.push_back("Lumatrak summary: " + IsoDateText(start) + " to " + IsoDateText(end));
  lines.push_back(std::string(kScaledUnitsNote) +
                  (model.anyStored ? "" : " Nothing is stored in this range."));

  AppendSection(lines, "Year");
  const std::vector<DayTotals> years = TotalsByYear(model.days);
  size_t next = 0;
  for (int year = start.year; year <= end.year; ++year) {
    const DateTriple first{1, 1, static_cast<uint16_t>(year)};
    lines.push_back(FiguresLine(YearLabel(first), Take(years, next, [year](const DateTriple& d) {
                                  return d.year == year;
                                })));
  }

  if (!SameMonth(start, end)) {
    AppendSection(lines, "Month");
    const std::vector<DayTotals> months = TotalsByMonth(model.days);
    next = 0;
    DateTriple month{start.month, 1, start.year};
    while (true) {
      lines.push_back(FiguresLine(
          MonthLabel(month),
          Take(months, next, [&month](const DateTriple& d) { return SameMonth(d, month); })));
      if (SameMonth(month, end)) break;
      month = month.month == 12 ? DateTriple{1, 1, static_cast<uint16_t>(month.year + 1)}
                                : DateTriple{static_cast<uint16_t>(month.month + 1), 1, month.year};
    }
  }

  if (DaySerial(end) - DaySerial(start) < kMostDayLines) {
    AppendSection(lines, "Day");
    next = 0;
    for (DateTriple day = start;; day = NextDay(day)) {
      lines.push_back(
          FiguresLine(IsoDateText(day),
                      Take(model.days, next, [&day](const DateTriple& d) { return d == day; })));
      if (day == end) break;
    }
  }

  const std::vector<DayTotals> busiest = BusiestDays(model.days, kBusiestDays);
  if (!busiest.empty()) {
    AppendSection(lines, "Busiest day");
    for (const DayTotals& day : busiest) lines.push_back(FiguresLine(IsoDateText(day.date), &day));
  }
  return lines;
}

void WriteSummary(FileSystem& fs, const std::string& name, const ReportModel& model) {
  std::string text;
  for (const std::string& line : SummaryLines(model)) text += line + '\n';
  ReplacedFile file(fs, name);
  file.Write(text);
  file.Commit();
}

}  // namespace lumatrak
