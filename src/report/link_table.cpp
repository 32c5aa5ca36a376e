/*
 * Lays out the link figures as lines of text. FormatLinkTable sends the header labels, each
 * system's figures and the totals through the same Line, so one set of column widths aligns them
 * all. An unknown figure travels as an empty string and comes out as blanks.
 */
#include "report/link_table.h"

#include "report/format.h"
#include "store/node_address.h"

namespace lumatrak {
namespace {

// Wide enough for the longest address, 255:65535/65535.65535, and a blank.
constexpr int kSystemWidth = 22;

struct Column {
  const char* label;
  int width;  // with the blanks before the label
};

// The order must match the values in FiguresLine, which are paired with these columns by position.
constexpr Column kColumns[] = {
    {"In OK", 7},       {"In Fail", 8},     {"Out OK", 7},      {"Out Fail", 9},
    {"Unanswered", 11}, {"Files Sent", 11}, {"Files Rcvd", 11}, {"Time Online", 12},
    {"Refused", 8},     {"Timed Out", 10},  {"Password", 9},    {"Other", 6},
};
constexpr size_t kColumnCount = sizeof kColumns / sizeof kColumns[0];

// Keeps a known 0, shown as 0, apart from an unknown figure, shown as blank.
std::string Counted(bool known, uint64_t value) {
  return known ? std::to_string(value) : std::string();
}

// A line: the first text, then each value right-aligned in its column.
std::string Line(const std::string& first, const std::string (&values)[kColumnCount]) {
  std::string line = first;
  line.append(Blanks(kSystemWidth - static_cast<int>(first.size())));
  if (line.size() > static_cast<size_t>(kSystemWidth)) line.push_back(' ');
  for (size_t i = 0; i < kColumnCount; ++i) {
    // In the first column, 7 wide, 42 gets 5 blanks, while a value of 7 digits gives a pad of 0
    // and gets one blank, pushing the rest of its line right by one.
    const int pad = kColumns[i].width - static_cast<int>(values[i].size());
    // A value that does not fit keeps one blank, so figures never run together.
    line.append(values[i].empty() ? Blanks(kColumns[i].width) : pad < 1 ? " " : Blanks(pad));
    line.append(values[i]);
  }
  // Blank figures at the end leave no trailing blanks.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// Unanswered calls and the failure reasons belong to the sessions group, so they go blank together
// with it.
std::string FiguresLine(const std::string& first, const LinkSums& sums) {
  const bool sessions = sums.Knows(LinkFigures::kSessions);
  const bool files = sums.Knows(LinkFigures::kFiles);
  const std::string values[kColumnCount] = {
      Counted(sessions, sums.sessionsInOk),
      Counted(sessions, sums.sessionsInFailed),
      Counted(sessions, sums.sessionsOutOk),
      Counted(sessions, sums.sessionsOutFailed),
      Counted(sessions, sums.callsUnanswered),
      Counted(files, sums.filesSent),
      Counted(files, sums.filesReceived),
      sums.Knows(LinkFigures::kOnline) ? FormatDuration(sums.secondsOnline) : std::string(),
      Counted(sessions, sums.failedRefused),
      Counted(sessions, sums.failedTimedOut),
      Counted(sessions, sums.failedPassword),
      Counted(sessions, sums.failedOther),
  };
  return Line(first, values);
}

}  // namespace

std::vector<std::string> FormatLinkTable(const ReportModel& model) {
  std::vector<std::string> lines;
  lines.emplace_back();
  lines.emplace_back("Sessions, calls and files (blank: not known)");
  std::string labels[kColumnCount];
  for (size_t i = 0; i < kColumnCount; ++i) labels[i] = kColumns[i].label;
  lines.push_back(Line("System", labels));
  for (size_t i = 0; i < model.systems.size(); ++i) {
    // A system past the end of links, as when links is empty, takes a default LinkSums that knows
    // no group, so its line shows just the address.
    const LinkSums sums = i < model.links.size() ? model.links[i].sums : LinkSums();
    lines.push_back(FiguresLine(FormatNodeAddress(model.systems[i].address), sums));
  }
  lines.push_back(FiguresLine("Totals", model.linkTotals));
  return lines;
}

}  // namespace lumatrak
