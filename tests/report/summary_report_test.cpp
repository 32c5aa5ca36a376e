/*
 * Runs the report with a summary file asked for and compares the text it writes. Tests first put
 * days into the in-memory fs_, with or without link figures, then Summary() runs the report over a
 * range and splits sum.txt into lines, from which Section() cuts out one table. The tests cover
 * which tables a range gets, what days without data look like, odd calendar dates, column width,
 * address lists and output to the standard output. Days must be stored before the report runs,
 * since the report reads them from the same fs_.
 */
#include "report/summary_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "report/report_fixture.h"
#include "store/day_record.h"
#include "store/link_figures.h"
#include "store/statistics_store.h"

namespace lumatrak {
namespace {

// Signed 64 bits, since 3 * kG passes the range of a 32-bit int before it is halved below.
constexpr int64_t kK = 1024;
constexpr int64_t kM = kK * kK;
constexpr int64_t kG = kM * kK;

// Adds to the fixture a way to store days whose session counts are known, and a way to read the
// summary back as lines.
class SummaryTest : public ReportFixture {
 protected:
  // A day whose records carry their link figures, as a binkd harvest
  // stores them.
  void StoreDayWithFigures(const std::string& date, const std::vector<DayRecord>& records,
                           const std::vector<LinkFigures>& figures) {
    const DateTriple day = ParseDate(date);
    // Each call makes a new store over fs_, so the year's index is loaded before the flush, to
    // keep days stored by earlier calls, and saved after it, to let the report find this day. The
    // figures run parallel to the records, one for each.
    StatisticsStore store(fs_);
    store.LoadYearIndex(day.year);
    store.FlushDay(records, figures, day);
    store.SaveYearIndex(day.year);
  }

  // Figures of a link with `ok` good sessions in and `failed` refused ones out. The summary's
  // Sessions column counts both kinds: Sessions(4, 1) and Sessions(0, 2) on one day give 7
  // sessions, 3 of them failed.
  static LinkFigures Sessions(uint32_t ok, uint32_t failed) {
    LinkFigures f;
    // Marks the figures as known; a day stored without any leaves the two session columns blank.
    f.known = LinkFigures::kAll;
    f.contacts = ok + failed;
    f.sessionsInOk = ok;
    f.sessionsOutFailed = failed;
    f.failedRefused = failed;
    return f;
  }

  std::vector<std::string> Summary(const std::vector<std::string>& range) {
    std::vector<std::string> args = {"--summary=sum.txt", "-S-"};
    args.insert(args.end(), range.begin(), range.end());
    Report(args);
    std::vector<std::string> lines;
    const std::string text = fs_.Read("sum.txt");
    // Counts on a '\n' after each line, the last one included. Blank lines stay in the result as
    // empty strings, which Section() needs to find the end of a table.
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find('\n', at);
      lines.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  }

  // The lines of the section whose header starts with `label`, up to the
  // blank line after it.
  static std::vector<std::string> Section(const std::vector<std::string>& lines,
                                          const std::string& label) {
    // The space after the label makes it match as a whole word, and rfind from position 0 looks at
    // the start of the line only, so "Day" does not find the "Busiest day" header.
    auto it = std::find_if(lines.begin(), lines.end(), [&label](const std::string& line) {
      return line.rfind(label + " ", 0) == 0;
    });
    // A table that is not there gives an empty list, so a size of 0 can stand for "no table" in
    // the cases below.
    if (it == lines.end()) return {};
    // Starts after the header; the last table has no blank line after it and runs to the end of
    // the text.
    return std::vector<std::string>(it + 1, std::find(it, lines.end(), std::string()));
  }
};

TEST_F(SummaryTest, AShortRangeEveryDayListedAndTheBusiestDays) {
  StoreDay("1/4/97", {System("3:3/3", 5, 1, 5, 1)});  // before the range
  StoreDay("1/5/97", {System("1:234/56.7", 900, 3, 60 * kK, 59),
                      System("2:502/123", kM * 3 / 4, 40, kM, 3000)});
  StoreDayWithFigures("1/7/97",
                      {{{1, 234, 56, 7}, Real6::FromInteger(3 * kG / 2), Real6(), 10, 0},
                       {{2, 502, 123, 0}, Real6(), Real6::FromInteger(kK), 0, 10}},
                      {Sessions(4, 1), Sessions(0, 2)});
  // On January 5, 900 + 786432 bytes sent are 768.87 K, 61440 + 1048576 received are 1.05 M, and
  // the sum of 1897348 is 1.80 M, each cut to hundredths. The 6th has no data and shows dashes
  // among the days, but is left out of the busiest days, which go by total, largest first. The 4th
  // is outside the range and adds nothing.
  const std::vector<std::string> expected = {
      "Lumatrak summary: 1997-01-05 to 1997-01-07",
      "1 K = 1,024 bytes; M, G and T are further steps of 1,024.",
      "",
      "Year                  Sent      Received         Total   Sessions  Failed",
      // A period knows the sessions when one of its days does.
      "1997                1.50 G        1.05 M        1.50 G          7       3",
      "",
      "Day                   Sent      Received         Total   Sessions  Failed",
      "1997-01-05        768.87 K        1.05 M        1.80 M",
      "1997-01-06               -             -             -",
      "1997-01-07          1.50 G        1.00 K        1.50 G          7       3",
      "",
      "Busiest day           Sent      Received         Total   Sessions  Failed",
      "1997-01-07          1.50 G        1.00 K        1.50 G          7       3",
      "1997-01-05        768.87 K        1.05 M        1.80 M",
  };
  EXPECT_EQ(Summary({"1/5/97", "1/7/97"}), expected);
}

// Which tables a range gets, and how many lines each.
struct SectionsCase {
  const char* name;
  const char* start;
  const char* end;
  size_t years;
  size_t months;  // 0: no table
  size_t days;    // 0: no table
  // The first four characters of the first year line, to see that two-digit years land in the
  // right century.
  const char* firstYear;
  // GoogleTest finds this by argument lookup and names the case in its messages instead of dumping
  // the bytes of the struct.
  friend void PrintTo(const SectionsCase& c, std::ostream* os) { *os << c.name; }
};

class SummarySectionsTest : public SummaryTest,
                            public ::testing::WithParamInterface<SectionsCase> {};

TEST_P(SummarySectionsTest, YearsAlwaysMonthsWhenMoreThanOneDaysUpTo62) {
  const SectionsCase& c = GetParam();
  // Only the two ends have traffic, so the line counts of the tables come from the length of the
  // range and not from the number of days stored.
  StoreDay(c.start, {System("1:1/1", 100, 1, 100, 1)});
  StoreDay(c.end, {System("1:1/1", 200, 1, 200, 1)});
  const std::vector<std::string> lines = Summary({c.start, c.end});
  const std::vector<std::string> years = Section(lines, "Year");
  ASSERT_EQ(years.size(), c.years);
  EXPECT_EQ(years.front().substr(0, 4), c.firstYear);
  EXPECT_EQ(Section(lines, "Month").size(), c.months);
  EXPECT_EQ(Section(lines, "Day").size(), c.days);
  // The std::string makes this compare the text of the dates and not two pointers. When start and
  // end are the same date, only one day is there to be listed.
  EXPECT_EQ(Section(lines, "Busiest day").size(), c.start == std::string(c.end) ? 1u : 2u);
}

// January 1 to March 2, 1996 is 31 + 29 + 2 = 62 days, the longest range with a day table; one day
// more drops it. December 1998 to January 2002 touches 5 years and 1 + 36 + 1 = 38 months, though
// its first and last months are only partly covered.
INSTANTIATE_TEST_SUITE_P(
    Cases, SummarySectionsTest,
    ::testing::Values(SectionsCase{"OneDay", "3/14/94", "3/14/94", 1, 0, 1, "1994"},
                      SectionsCase{"SixtyTwoDays", "1/1/96", "3/2/96", 1, 3, 62, "1996"},
                      SectionsCase{"SixtyThreeDays", "1/1/96", "3/3/96", 1, 3, 0, "1996"},
                      SectionsCase{"LeapFebruary", "2/1/96", "2/29/96", 1, 0, 29, "1996"},
                      SectionsCase{"AcrossAYear", "12/31/98", "1/1/99", 2, 2, 2, "1998"},
                      SectionsCase{"AcrossTheCentury", "12/20/98", "1/10/02", 5, 38, 0, "1998"},
                      SectionsCase{"FifteenYears", "1/1/91", "12/31/05", 15, 180, 0, "1991"}),
    [](const ::testing::TestParamInfo<SectionsCase>& info) { return info.param.name; });

// The stored February 31 lies between the ends of the first range, yet gets no line: the day table
// steps from the 28th to March 1.
TEST_F(SummaryTest, EndsAndDaysOffTheCalendarNeitherHangNorHideLaterDays) {
  StoreDay("2/31/97", {System("1:1/1", 5, 1, 5, 1)});  // no harvest stores it
  StoreDay("3/1/97", {System("1:1/1", 7, 1, 0, 1)});
  StoreDay("12/1/97", {System("1:1/1", 9, 1, 0, 1)});
  std::vector<std::string> lines = Summary({"2/27/97", "3/2/97"});
  EXPECT_EQ(Section(lines, "Day"),
            (std::vector<std::string>{"1997-02-27               -             -             -",
                                      "1997-02-28               -             -             -",
                                      "1997-03-01             7 b           0 b           7 b",
                                      "1997-03-02               -             -             -"}));
  // The walk takes such ends as they are; the months run from the 3rd to
  // the 12th, and no day is listed.
  lines = Summary({"3/0/97", "13/45/97"});
  const std::vector<std::string> months = Section(lines, "Month");
  ASSERT_EQ(months.size(), 10u);
  EXPECT_EQ(months.front().substr(0, 7), "1997-03");
  // The 9 bytes of December 1 show that the walk gets past the odd start and reads on to the last
  // month.
  EXPECT_EQ(months.back(), "1997-12                9 b           0 b           9 b");
  EXPECT_TRUE(Section(lines, "Day").empty());
}

// Each day sends nearly 2 T and receives as much, so January's total comes near 124 T, and its
// failed sessions add up to 31 * 2 * 4000000000 = 248000000000, more than 32 bits hold.
TEST_F(SummaryTest, EveryLineFitsEightyColumnsWithTheWidestFigures) {
  // Near the largest day a record holds, every day of a month, and more
  // sessions than any link makes.
  for (int day = 1; day <= 31; ++day) {
    const std::string date = "1/" + std::to_string(day) + "/97";
    StoreDayWithFigures(date,
                        {{{1, 1, 1, 0},
                          Real6::FromInteger((int64_t{1} << 40) - 1),
                          Real6::FromInteger((int64_t{1} << 40) - 1),
                          1,
                          1},
                         {{1, 1, 2, 0},
                          Real6::FromInteger((int64_t{1} << 40) - 1),
                          Real6::FromInteger((int64_t{1} << 40) - 1),
                          1,
                          1}},
                        {Sessions(4000000000u, 4000000000u), Sessions(4000000000u, 4000000000u)});
  }
  // A negative total stays in bytes with its sign, another shape the columns have to fit.
  StoreDay("2/1/97", {System("1:1/1", -5000, 1, 0, 1)});
  for (const std::string& line : Summary({"1/1/97", "2/28/97"})) {
    EXPECT_LE(line.size(), 80u) << line;
  }
  // The spaces tell the month line from day lines such as "1997-01-05", and show that the month
  // table was among the lines measured.
  EXPECT_NE(fs_.Read("sum.txt").find("1997-01    "), std::string::npos);
}

TEST_F(SummaryTest, ARangeWithNothingStoredSaysSoAndListsItsPeriods) {
  // The store itself is not empty, so the note has to come from the range and not from the store.
  StoreDay("1/4/97", {System("3:3/3", 5, 1, 5, 1)});
  // The old text has to be replaced, not added to, for the new note to be the second line.
  fs_.WriteFile("sum.txt", "an older summary");
  const std::vector<std::string> lines = Summary({"3/1/97", "3/2/97"});
  EXPECT_EQ(lines[1],
            "1 K = 1,024 bytes; M, G and T are further steps of 1,024. Nothing is stored in this "
            "range.");
  EXPECT_EQ(Section(lines, "Day"),
            (std::vector<std::string>{"1997-03-01               -             -             -",
                                      "1997-03-02               -             -             -"}));
  EXPECT_TRUE(Section(lines, "Busiest day").empty());
}

// "2:ALL" takes out the systems of zone 2. January 5 keeps 1000 bytes instead of 6120, which would
// read 5.97 K, and January 6 loses its only system and reads like a day with nothing stored.
TEST_F(SummaryTest, TheAddressListsNarrowTheFigures) {
  StoreDay("1/5/97", {System("1:1/1", 1000, 1, 0, 1), System("2:2/2", 5 * kK, 1, 0, 1)});
  StoreDay("1/6/97", {System("2:2/2", 7, 1, 0, 1)});
  fs_.WriteFile("ign.lst", "2:ALL\r\n");
  Report({"--summary=sum.txt", "-S-", "-Iign.lst", "1/5/97", "1/6/97"});
  const std::string text = fs_.Read("sum.txt");
  EXPECT_NE(text.find("1997-01-05          1000 b           0 b        1000 b\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("1997-01-06               -             -             -\n"),
            std::string::npos)
      << text;
}

TEST_F(SummaryTest, OnStandardOutputAfterTheTextReport) {
  StoreDay("1/5/97", {System("1:1/1", 1000, 1, 0, 1)});
  Report({"--summary=-", "-R", "-S-", "1/5/97", "1/5/97"});
  const std::string& out = fs_.standard_output();
  const size_t summary = out.find("Lumatrak summary: 1997-01-05 to 1997-01-05\n");
  ASSERT_NE(summary, std::string::npos) << out;
  // Position 0 puts the text report first, with the summary somewhere after it. The report's lines
  // end in "\r\n", the summary's in "\n" alone.
  EXPECT_EQ(out.find("Lumatrak - Reporting on 1/5/97 to 1/5/97\r\n"), 0u) << out;
  EXPECT_FALSE(fs_.Exists("sum.txt"));
}

}  // namespace
}  // namespace lumatrak
