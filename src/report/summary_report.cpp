#include "report/summary_report.h"

#include <algorithm>
#include <cstdint>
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

// Keys in walk order (walk years only grow along a range).
int64_t YearKey(const DateTriple& d) { return d.year; }
int64_t MonthKey(const DateTriple& d) { return int64_t{d.year} * 100 + d.month; }
int64_t DayKey(const DateTriple& d) { return MonthKey(d) * 100 + d.day; }

// The totals among `periods` (in walk order) of the period with this key,
// moving `next` past it and any before it; null when none has it. Periods
// the lines pass over (a stored 2/31 of a hostile index) are skipped, so
// they cannot hold up the ones after them.
const DayTotals* Take(const std::vector<DayTotals>& periods, size_t& next, int64_t key,
                      int64_t (*keyOf)(const DateTriple&)) {
  while (next < periods.size() && keyOf(periods[next].date) < key) ++next;
  if (next < periods.size() && keyOf(periods[next].date) == key) return &periods[next++];
  return nullptr;
}

bool IsCalendarDay(const DateTriple& d) {
  return d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= DaysInMonth(d.year, d.month);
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

  // The range's ends may lie off the calendar (3/0/94, 13/45/94), as the
  // walk takes them: months are counted between the ends' months kept to
  // 1 to 12, and days are listed only between two days of the calendar.
  AppendSection(lines, "Year");
  const std::vector<DayTotals> years = TotalsByYear(model.days);
  size_t next = 0;
  for (int year = start.year; year <= end.year; ++year) {
    const DateTriple first{1, 1, static_cast<uint16_t>(year)};
    lines.push_back(FiguresLine(YearLabel(first), Take(years, next, year, YearKey)));
  }

  const auto clamped = [](uint16_t month) { return std::clamp<uint16_t>(month, 1, 12); };
  const int64_t firstMonth = int64_t{start.year} * 12 + clamped(start.month) - 1;
  const int64_t lastMonth = int64_t{end.year} * 12 + clamped(end.month) - 1;
  if (lastMonth > firstMonth) {
    AppendSection(lines, "Month");
    const std::vector<DayTotals> months = TotalsByMonth(model.days);
    next = 0;
    for (int64_t m = firstMonth; m <= lastMonth; ++m) {
      const DateTriple month{static_cast<uint16_t>(m % 12 + 1), 1, static_cast<uint16_t>(m / 12)};
      lines.push_back(
          FiguresLine(MonthLabel(month), Take(months, next, MonthKey(month), MonthKey)));
    }
  }

  const int64_t span = DaySerial(end) - DaySerial(start);
  if (IsCalendarDay(start) && IsCalendarDay(end) && span >= 0 && span < kMostDayLines) {
    AppendSection(lines, "Day");
    next = 0;
    DateTriple day = start;
    for (int64_t i = 0; i <= span; ++i, day = NextDay(day)) {
      lines.push_back(FiguresLine(IsoDateText(day), Take(model.days, next, DayKey(day), DayKey)));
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
