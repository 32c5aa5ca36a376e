// The link figures as the outputs show them: the CSV's columns, the table
// of --sessions and the page's links section.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "report/csv_report.h"
#include "report/fake_link_source.h"
#include "report/html_links.h"
#include "report/html_report.h"
#include "report/link_table.h"
#include "report/report_fixture.h"

namespace lumatrak {
namespace {

// --- CSV ---------------------------------------------------------------

struct CsvLinksCase {
  const char* name;
  bool read;  // whether the walk read the figures
  // Handed to the row only when read is true, so the ones in NotRead must never reach a column.
  LinkFigures figures;
  const char* columns;  // what follows today's six columns
  friend void PrintTo(const CsvLinksCase& c, std::ostream* os) { *os << c.name; }
};

// Starting from a day of zeros marks the figures as known; only then are the eight that have a CSV
// column raised to 2^32 - 1. The widest stored count must print in full and not turn negative.
LinkFigures Largest() {
  LinkFigures f = BinkdDay(0, 0, 0, 0, 0, 0, 0, 0);
  for (uint32_t* count :
       {&f.sessionsInOk, &f.sessionsInFailed, &f.sessionsOutOk, &f.sessionsOutFailed,
        &f.callsUnanswered, &f.filesSent, &f.filesReceived, &f.secondsOnline}) {
    *count = 4294967295u;
  }
  return f;
}

LinkFigures SessionsWithoutTime() {
  LinkFigures f = BinkdDay(1, 2, 3, 4, 5, 6, 7, 8);
  // The file counts and the time still hold 6, 7 and 8. Leaving them out of the mask must be
  // enough to blank their columns.
  f.known = LinkFigures::kContacts | LinkFigures::kSessions;
  return f;
}

class CsvLinksTest : public ::testing::TestWithParam<CsvLinksCase> {};

// A row is built by hand and the whole file is compared, so the header, the order of the columns
// and the line end are all checked along with the figures.
TEST_P(CsvLinksTest, TheFiguresFollowTodaysColumnsEmptyWhereNotKnown) {
  const CsvLinksCase& c = GetParam();
  MemoryFileSystem fs;
  CsvReport csv(fs, "out.csv");
  const ExactByteSum sent;
  ExactByteSum received;
  received.Add(Real6::FromInteger(61440));
  csv.Row({{1, 5, 97}, {1, 234, 56, 7}, 0, sent, received, 3, 59, c.read ? &c.figures : nullptr});
  csv.Finish();
  EXPECT_EQ(fs.Read("out.csv"), std::string(CsvReport::kHeader) +
                                    "1997-01-05,1:234/56.7,0,61440,3,59" + c.columns + "\r\n");
}

// Each row keeps all eight separators, known or not, so the columns stay in line with the header.
// The classic case leaves the five session columns empty, gives 6 and 0 for the files and ends
// with an empty time; its 9 contacts have no column of their own.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvLinksTest,
    ::testing::Values(
        CsvLinksCase{"NotRead", false, BinkdDay(1, 1, 1, 1, 1, 1, 1, 1), ",,,,,,,,"},
        CsvLinksCase{"StoredBeforeFiguresWereKept", true, LinkFigures(), ",,,,,,,,"},
        CsvLinksCase{"Binkd", true, BinkdDay(1, 2, 3, 4, 5, 6, 7, 8), ",1,2,3,4,5,6,7,8"},
        CsvLinksCase{"KnownZeros", true, BinkdDay(0, 0, 0, 0, 0, 0, 0, 0), ",0,0,0,0,0,0,0,0"},
        CsvLinksCase{"ClassicContactsAndFiles", true, ClassicDay(9, 6, 0), ",,,,,,6,0,"},
        CsvLinksCase{"SessionsWithoutTime", true, SessionsWithoutTime(), ",1,2,3,4,5,,,"},
        CsvLinksCase{"Largest", true, Largest(),
                     ",4294967295,4294967295,4294967295,4294967295,4294967295,4294967295,"
                     "4294967295,4294967295"}),
    [](const ::testing::TestParamInfo<CsvLinksCase>& info) { return info.param.name; });

// --- the table of --sessions -------------------------------------------

// Three systems: one whose days know nothing, one of binkd's, one of the
// classic log's.
ReportModel SmallModel() {
  ReportModel model;
  model.start = {3, 1, 94};
  model.end = {3, 31, 94};
  model.anyStored = true;
  model.linksRead = true;
  // The links run parallel to the systems and are matched by index, so both lists grow together
  // here. The first system gets no figures later on and stays unknown.
  for (const char* address : {"1:1/1", "1:234/56.7", "2:502/123"}) {
    model.systems.push_back({*ParseNodeAddress(address), Real6(), Real6(), 0, 0});
    model.links.emplace_back();
  }
  // In order: 3 in OK, 1 in failed, 2 out OK, 0 out failed, 1 unanswered, 12 files sent, 4
  // received and 3723 seconds, which print as 01:02:03.
  LinkFigures binkd = BinkdDay(3, 1, 2, 0, 1, 12, 4, 3723);
  model.links[1].sums.Add(binkd);
  model.links[1].lastSeen = {3, 31, 94};
  model.links[2].sums.Add(ClassicDay(5, 2, 0));
  model.links[2].lastSeen = {3, 20, 94};
  // A system that doesn't know a figure is passed over and doesn't make the total unknown. The
  // sessions come from the binkd system alone, while files sent add up to 12 + 2 = 14.
  for (const SystemLinks& links : model.links) model.linkTotals.Add(links.sums);
  return model;
}

TEST(LinkTableTest, OneFixedWidthLinePerSystemAndTotalsBlankWhereNotKnown) {
  // The empty first line sets the table off from the report above it. Lines carry no trailing
  // blanks, so a system with nothing known is its bare address. The one failed session appears
  // under Other because no reason was given for it.
  const std::vector<std::string> expected = {
      "",
      "Sessions, calls and files (blank: not known)",
      "System                  In OK In Fail Out OK Out Fail Unanswered Files Sent Files Rcvd "
      "Time Online Refused Timed Out Password Other",
      "1:1/1",
      "1:234/56.7                  3       1      2        0          1         12          4 "
      "   01:02:03       0         0        0     1",
      "2:502/123                                                                 2          0",
      "Totals                      3       1      2        0          1         14          4 "
      "   01:02:03       0         0        0     1",
  };
  EXPECT_EQ(FormatLinkTable(SmallModel()), expected);
}

TEST(LinkTableTest, AFigureWiderThanItsColumnKeepsOneBlank) {
  ReportModel model = SmallModel();
  // Twelve digits don't fit the In OK column. The rest of the line must move to the right, with
  // the figures still apart from one another.
  model.links[1].sums.sessionsInOk = 123456789012;
  model.linkTotals = LinkSums();
  const std::vector<std::string> lines = FormatLinkTable(model);
  EXPECT_EQ(lines[4].substr(0, 43),
            "1:234/56.7" + std::string(13, ' ') + "123456789012" + std::string(7, ' ') + "1");
}

// --- the page ----------------------------------------------------------

struct TroubleCase {
  const char* address;
  DateTriple lastSeen;  // month 0: not seen in the range
  uint32_t ok;
  uint32_t failed;
};

// The expected order puts the system not seen at all first, then the quiet ones by length of
// silence, three days before two. Those seen on the last day follow by share of failed sessions: 1
// of 1, then 4 of 8 ahead of 2 of 4 because equal shares go by the number of failures. So 1:1/7,
// with nine good sessions, still comes before 1:1/5, which has only failed.
TEST(HtmlLinksTest, QuietLinksFirstThenThoseThatFailMost) {
  const TroubleCase cases[] = {
      {"1:1/1", {3, 31, 94}, 5, 0},  // seen on the last day, no failure
      {"1:1/2", {0, 0, 0}, 0, 9},    // not seen in the range at all
      {"1:1/3", {3, 28, 94}, 1, 0},  // quiet for three days
      {"1:1/4", {3, 31, 94}, 2, 2},  // half its sessions failed
      {"1:1/5", {3, 31, 94}, 0, 1},  // all of one failed
      {"1:1/6", {3, 31, 94}, 4, 4},  // half, but more of them
      {"1:1/7", {3, 29, 94}, 9, 0},  // quiet for two days
  };
  ReportModel model;
  model.end = {3, 31, 94};
  model.linksRead = true;
  for (const TroubleCase& c : cases) {
    model.systems.push_back({*ParseNodeAddress(c.address), Real6(), Real6(), 0, 0});
    SystemLinks links;
    links.sums.Add(BinkdDay(c.ok, c.failed, 0, 0, 0, 0, 0, 0));
    links.lastSeen = c.lastSeen;
    model.links.push_back(links);
  }
  std::string order;
  // The order comes back as indexes into the systems, so the model itself isn't rearranged.
  for (const size_t i : LinksInTroubleOrder(model)) {
    order += FormatNodeAddress(model.systems[i].address) + " ";
  }
  EXPECT_EQ(order, "1:1/2 1:1/3 1:1/7 1:1/5 1:1/6 1:1/4 1:1/1 ");
}

// From February 27 to March 1, 1996 the count passes the 28th and 29th, giving 3. With the end
// taken as December 31, day 366, and February 27 as day 58, it is 308. A system without a last day
// gives -1, which can't be mistaken for one seen on the final day.
TEST(HtmlLinksTest, DaysSinceCountToTheRangesLastDay) {
  SystemLinks links;
  links.lastSeen = {2, 27, 96};
  EXPECT_EQ(DaysSinceSeen(links, {3, 1, 96}), 3);     // 1996 is a leap year
  EXPECT_EQ(DaysSinceSeen(links, {13, 1, 96}), 308);  // an end past the year: December 31
  EXPECT_EQ(DaysSinceSeen(SystemLinks(), {3, 1, 96}), -1);
}

TEST(HtmlLinksTest, ThePageShowsTheLinksTableAndTheFailuresByReason) {
  ReportModel model = SmallModel();
  model.series = TrafficSeries(model.start, model.end);
  // The chart draws on the series, not on the systems' sums, so the day has to be added here for
  // its failed session to appear under 1994-03-02.
  model.series.AddDay({3, 2, 94}, Real6(), Real6(), model.links[1].sums);
  // Chosen to give a rate that is easy to check: 3723 * 2000 bytes over the 3723 seconds online is
  // 2000 bytes a second, and 2000 / 1024 gives 1.95 K/s.
  model.systems[1].bytesSent = Real6::FromInteger(3723 * 2000);
  const std::string page = HtmlPage(model, HtmlPageOptions());
  EXPECT_NE(page.find("<h2 id=\"links\">Links</h2>"), std::string::npos);
  // Quiet first: 2:502/123 was last seen on 3/20, eleven days before the end.
  const std::string expectedRow =
      "<tr><th scope=\"row\">2:502/123</th><td></td><td></td><td></td><td></td><td></td>"
      "<td>2</td><td>0</td><td></td><td></td><td>1994-03-20</td><td>11</td></tr>";
  EXPECT_NE(page.find(expectedRow), std::string::npos) << page;
  EXPECT_NE(page.find("<td>01:02:03</td><td>1.95 K/s</td><td>1994-03-31</td><td>0</td>"),
            std::string::npos);
  // This is 1:1/1, which has no last day to show.
  EXPECT_NE(page.find("<td>not in range</td>"), std::string::npos);
  EXPECT_NE(page.find("<title id=\"failed-title\">Failed sessions per day by reason</title>"),
            std::string::npos);
  EXPECT_NE(page.find("<title>1994-03-02: 1 failed, 1 other</title>"), std::string::npos);
}

TEST(HtmlLinksTest, WithoutSessionFiguresThePageSaysSoInPlaceOfTheChart) {
  ReportModel model = SmallModel();
  model.links[1].sums = LinkSums();
  // The totals are a stored copy and don't follow the change above. Left alone, they would still
  // claim binkd's sessions; the classic system's sums know none.
  model.linkTotals = model.links[2].sums;
  model.series = TrafficSeries(model.start, model.end);
  const std::string page = HtmlPage(model, HtmlPageOptions());
  EXPECT_EQ(page.find("failed-title"), std::string::npos);
  EXPECT_NE(page.find("id=\"no-sessions\""), std::string::npos);
}

// The systems table gives the sessions beside the traffic, blank for the
// systems whose days did not tell them, and the totals of those known.
TEST(HtmlLinksTest, TheSystemsTableGivesTheSessionsWhereKnown) {
  ReportModel model = SmallModel();
  model.series = TrafficSeries(model.start, model.end);
  const std::string page = HtmlPage(model, HtmlPageOptions());
  // The same addresses also appear in the links table, so the search is cut down to the systems
  // section, up to its closing tag.
  const size_t from = page.find("id=\"systems\"");
  const std::string systems = page.substr(from, page.find("</section>", from) - from);
  EXPECT_NE(systems.find("<th scope=\"col\">Sessions OK</th><th scope=\"col\">Sessions "
                         "failed</th>"),
            std::string::npos);
  // binkd's day: 3 in and 2 out ended OK, 1 in failed.
  EXPECT_NE(systems.find("1:234/56.7</th><td>0 b</td><td>0 b</td><td>00:00:00</td><td>5</td>"
                         "<td>1</td></tr>"),
            std::string::npos)
      << systems;
  EXPECT_NE(systems.find("2:502/123</th><td>0 b</td><td>0 b</td><td>00:00:00</td><td></td>"
                         "<td></td></tr>"),
            std::string::npos);
  EXPECT_NE(systems.find("Totals</th><td>0 b</td><td>0 b</td><td>00:00:00</td><td>5</td>"
                         "<td>1</td></tr>"),
            std::string::npos);
}

// The model still holds figures here. The linksRead flag alone must be enough to leave the section
// out.
TEST(HtmlLinksTest, FiguresNotReadMakeNoLinksSection) {
  ReportModel model = SmallModel();
  model.linksRead = false;
  EXPECT_EQ(LinksSectionHtml(model), "");
}

// --- --sessions in a run -------------------------------------------------

class SessionsRunTest : public ReportFixture {
 protected:
  // A day of two systems whose records carry link figures.
  void StoreDayWithFigures(const std::string& date) {
    const DateTriple day = ParseDate(date);
    StatisticsStore store(fs_);
    // The index is loaded before the day is flushed and saved afterwards, so a second call for the
    // same year adds its day to the first one's.
    store.LoadYearIndex(day.year);
    // Records and figures are two lists matched by position: the first BinkdDay belongs to
    // 1:234/56.7, the second to 2:502/123.
    store.FlushDay({{{1, 234, 56, 7}, Real6::FromInteger(900), Real6(), 3, 0},
                    {{2, 502, 123, 0}, Real6(), Real6(), 0, 0}},
                   {BinkdDay(1, 0, 1, 0, 0, 2, 0, 60), BinkdDay(0, 1, 0, 0, 2, 0, 0, 5)}, day);
    store.SaveYearIndex(day.year);
  }
};

// Two equal days are added up: 1 + 1 sessions in and out, 2 + 2 files sent, and 60 + 60 seconds.
// Under an hour the time has no hour part, hence 02:00.
TEST_F(SessionsRunTest, TheFiguresOfTheCompanionFileReachTheTable) {
  StoreDayWithFigures("3/14/94");
  StoreDayWithFigures("3/15/94");
  Report({"-Rrep.txt", "-S-", "--sessions", "3/1/94", "3/31/94"});
  const std::string text = ReportText();
  EXPECT_NE(text.find("\r\n1:234/56.7                  2       0      2        0          0 "
                      "         4          0       02:00       0         0        0     0\r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(err_.str(), "");
}

TEST_F(SessionsRunTest, OnlyTheOutputsThatShowTheFiguresReadTheCompanionFile) {
  StoreDayWithFigures("1/14/94");
  StoreDayWithFigures("12/14/94");
  // Any run that reads this content has to warn, which makes the warning a sign of whether the
  // file was opened.
  fs_.WriteFile("LMTRK94.LNK", "damaged");
  // The plain report would warn of the damage if it read the file.
  Report({"-Rrep.txt", "-S-", "1/1/94", "12/31/94"});
  EXPECT_EQ(err_.str(), "");
  ASSERT_TRUE(fs_.Exists("rep.txt"));
  // A year is merged in two halves, each reading the file: one warning still.
  for (const char* output : {"--sessions", "--html=page.html", "--csv=out.csv"}) {
    // Emptied before each run so that the count below covers this output alone.
    err_.str("");
    Report({"-Rrep.txt", "-S-", output, "1/1/94", "12/31/94"});
    const std::string err = err_.str();
    // Each warning ends in one line break, so counting them counts the warnings; a second one
    // would mean that both halves of the year had reported the damage.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << output << ": " << err;
    EXPECT_EQ(err.rfind("lumatrak: LMTRK94.LNK", 0), 0u) << output << ": " << err;
  }
}

TEST_F(SessionsRunTest, TheTableFollowsTheUnchangedReportOnEveryOutput) {
  StoreDay("3/14/94", {System("1:234/56.7", 900, 3, 61440, 59), System("2:502/123", 5, 1)});
  Report({"-Rplain.txt", "-Pplain2.txt", "-S", "3/1/94", "3/31/94"});
  const std::string plain = ReportText("plain.txt");
  // Kept now because the screen text is later compared with the second run's output alone.
  const std::string plainScreen = ScreenText();
  Report({"-Rrep.txt", "-Prep2.txt", "-S", "--sessions", "3/1/94", "3/31/94"});
  const std::string withTable = ReportText("rep.txt");
  // This has to stop the test on failure: the substr below starts at the plain report's length and
  // would throw on a shorter text.
  ASSERT_EQ(withTable.substr(0, plain.size()), plain);
  // Nothing is known of the days of this store: the lines name the systems only.
  EXPECT_EQ(withTable.substr(plain.size()),
            Dos("\nSessions, calls and files (blank: not known)\n"
                "System                  In OK In Fail Out OK Out Fail Unanswered Files Sent "
                "Files Rcvd Time Online Refused Timed Out Password Other\n"
                "1:234/56.7\n2:502/123\nTotals\n"));
  EXPECT_EQ(ReportText("rep2.txt"), withTable);
  EXPECT_EQ(ScreenText().substr(0, plainScreen.size()), plainScreen);
  // The screen, the -R file and the -P file must all carry the same report with the table at its
  // end.
  EXPECT_EQ(ScreenText(), withTable);
}

// The stored day lies in March and the range in April. Writing the table's headings regardless
// would create a report file where a plain run makes none.
TEST_F(SessionsRunTest, ARangeWithNothingStoredWritesNoTableEither) {
  StoreDay("3/14/94", {System("1:234/56.7", 900, 3, 61440, 59)});
  Report({"-Rrep.txt", "-S-", "--sessions", "4/1/94", "4/30/94"});
  EXPECT_FALSE(fs_.Exists("rep.txt"));
}

}  // namespace
}  // namespace lumatrak
