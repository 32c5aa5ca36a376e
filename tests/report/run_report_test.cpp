/*
 * Checks which days a report reads and what it makes of them: the two layouts, the settling of the
 * dates, the walk over stored days, the address lists and the sums. Each test first stores days,
 * then runs Report with command line arguments and reads back rep.txt, the screen or the settled
 * dates. Where the range matters, every stored day holds one system with its own node number, so
 * the list of reported systems tells which days were read. Report starts from fresh settings on
 * each call, but files and screen records stay from one call to the next within a test.
 */
#include "report/run_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/report_fixture.h"

namespace lumatrak {
namespace {

constexpr int64_t kMiB = int64_t{1} << 20;

class RunReportTest : public ReportFixture {
 protected:
  // Two systems over two stored days of January 1997, the second system
  // split across both days, and days on either side of the range.
  void StoreWorkedExample() {
    // This day and 2/1/97 lie just outside the range, so 3:3/3 in a report would mean that the
    // walk went a day too far.
    StoreDay("1/4/97", {System("3:3/3", 1, 1, 1, 1)});
    StoreDay("1/5/97", {System("1:234/56.7", 900, 3, 60 * 1024, 59),
                        System("2:502/123", kMiB * 3 / 4, 40, kMiB, 3000)});
    // Together with 1/5/97 this gives 2:502/123 twice 3/4 MiB sent, shown as 1.50M, and 40 + 35
    // seconds sending plus 3000 + 725 receiving: 3800 seconds, or 01:03:20.
    StoreDay("1/31/97", {System("2:502/123", kMiB * 3 / 4, 35, kMiB, 725)});
    StoreDay("2/1/97", {System("3:3/3", 1, 1, 1, 1)});
  }

  // One system a day, node n for day n of the list, so a report shows
  // which days it read.
  void StoreDays(const std::vector<std::string>& dates) {
    // Nodes are numbered from 1 in the order of the list, not of the dates, so a test may list its
    // days in any order but must count positions to find the expected node.
    int node = 0;
    for (const std::string& date : dates) {
      StoreDay(date, {System(("1:1/" + std::to_string(++node)).c_str(), 100, 1, 100, 1)});
    }
  }

  // The screen is cleared when a report begins, so a count of 0 means that none has begun since
  // the test started, not just in the last run.
  bool NothingWritten() const { return !fs_.Exists("rep.txt") && console_.clears == 0; }
};

// The total received is 2 MiB and 60 KiB, about 2.059M, and shows as 2.05M: the decimals are cut,
// not rounded.
TEST_F(RunReportTest, WorkedExampleCombinedLayout) {
  StoreWorkedExample();
  Report({"-Rrep.txt", "1/5/97", "1/31/97"});
  const std::string expected = Dos(R"(Lumatrak - Reporting on 1/5/97 to 1/31/97
System              Sent            Received          Total Time
1:234/56.7          900b               60K               01:02
2:502/123          1.50M             2.00M            01:03:20

Totals:
  Systems Contacted - 2
  Connect Time      - 01:04:22
  Data Sent         - 1.50M
  Data Received     - 2.05M
)");
  EXPECT_EQ(ReportText(), expected);
  EXPECT_EQ(ScreenText(), expected);
  EXPECT_EQ(console_.clears, 1);
}

// With -T the two times stay apart: 3 + 75 = 78 seconds sending is 01:18, and 59 + 3725 = 3784
// receiving is 01:03:04.
TEST_F(RunReportTest, WorkedExampleSeparateLayout) {
  StoreWorkedExample();
  Report({"-Rrep.txt", "-T", "1/5/97", "1/31/97"});
  const std::string expected = Dos(R"(Lumatrak - Reporting on 1/5/97 to 1/31/97
System              Sent/Time            Received/Time
1:234/56.7          900b/00:03                60K/00:59
2:502/123          1.50M/01:15              2.00M/01:02:05

Totals:
  Systems Contacted - 2
  Send Time         - 01:18
  Receive Time      - 01:03:04
  Data Sent         - 1.50M
  Data Received     - 2.05M
)");
  EXPECT_EQ(ReportText(), expected);
  EXPECT_EQ(ScreenText(), expected);
}

TEST_F(RunReportTest, OneDateOrNoneWritesNothing) {
  StoreWorkedExample();
  // An older report must survive, which shows that no file is opened before the dates are known to
  // be usable. Month 0 in the last case counts as no date.
  fs_.WriteFile("rep.txt", "an older report");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-Rrep.txt", "-Psecond.txt"},
        std::vector<std::string>{"-Rrep.txt", "-Psecond.txt", "1/5/97"},
        std::vector<std::string>{"-Rrep.txt", "-Psecond.txt", "1/5/97", "0/5/97"}}) {
    Report(args);
    EXPECT_EQ(ReportText(), "an older report");
    EXPECT_FALSE(fs_.Exists("second.txt"));
    EXPECT_EQ(console_.clears, 0);
    EXPECT_TRUE(console_.lines.empty());
  }
}

TEST_F(RunReportTest, RangeWithoutStoredDaysWritesNothing) {
  StoreWorkedExample();
  Report({"-Rrep.txt", "1/6/97", "1/30/97"});  // the year has an index, the range no day
  EXPECT_TRUE(NothingWritten());
  Report({"-Rrep.txt", "1/1/95", "12/31/95"});  // a year without an index file
  EXPECT_TRUE(NothingWritten());
  EXPECT_FALSE(fs_.Exists("LMTRK95.IDX"));  // the report never creates store files
}

TEST_F(RunReportTest, ReversedDatesAreExchanged) {
  StoreDays({"4/30/97", "5/1/97", "5/5/97", "5/10/97", "5/11/97"});
  // Both ends of the range are stored days and have a stored neighbour outside, so a walk one day
  // short or long changes the list.
  Report({"-Rrep.txt", "5/10/97", "5/1/97"});
  EXPECT_EQ(ReportText().substr(0, 41), "Lumatrak - Reporting on 5/1/97 to 5/10/97");
  EXPECT_EQ(ReportedSystems(), "1:1/2 1:1/3 1:1/4");
  // The exchange is made in the settings themselves, so they hold the ordered dates after the run.
  EXPECT_EQ(settings_.startDate, (DateTriple{5, 1, 97}));
  EXPECT_EQ(settings_.endDate, (DateTriple{5, 10, 97}));
}

TEST_F(RunReportTest, EqualDatesReadExactlyThatDay) {
  StoreDays({"5/4/97", "5/5/97", "5/6/97"});
  Report({"-Rrep.txt", "5/5/97", "5/5/97"});
  EXPECT_EQ(ReportedSystems(), "1:1/2");
}

TEST_F(RunReportTest, RangeAcrossTheCentury) {
  StoreDays({"12/19/98", "12/20/98", "6/1/99", "1/1/00", "7/7/01", "1/10/02", "1/11/02"});
  // The end year 2 is below 10 and the start year 98 above 90, so the end becomes 102 and the walk
  // runs forward over 1999 into 2002. The title still shows the year as 2.
  Report({"-Rrep.txt", "12/20/98", "1/10/02"});
  EXPECT_EQ(ReportText().substr(0, ReportText().find('\r')),
            "Lumatrak - Reporting on 12/20/98 to 1/10/2");
  EXPECT_EQ(ReportedSystems(), "1:1/2 1:1/3 1:1/4 1:1/5 1:1/6");
  EXPECT_EQ(settings_.endDate.year, 102);
}

TEST_F(RunReportTest, ReversedAcrossTheCenturyCoversTheYearsBetween) {
  // No window (the dates are looked at before they are ordered), no exchange:
  // the two-digit years 2 to 98.
  StoreDays({"1/9/02", "1/10/02", "6/6/50", "12/20/98", "12/21/98", "1/1/99"});
  Report({"-Rrep.txt", "1/10/02", "12/20/98"});
  EXPECT_EQ(ReportText().substr(0, ReportText().find('\r')),
            "Lumatrak - Reporting on 1/10/2 to 12/20/98");
  EXPECT_EQ(ReportedSystems(), "1:1/2 1:1/3 1:1/4");
}

// The window takes a start year above 90 with an end year below 10, and
// nothing else.
TEST_F(RunReportTest, CenturyWindowBoundaries) {
  // The node tells which way a case went. From 91 to 09 the end becomes 109, and the walk meets 95
  // but not 50; in the other cases the dates are exchanged, and the walk meets 50 but stops before
  // 95.
  StoreDays({"6/1/50", "6/1/95"});
  const struct {
    const char* start;
    const char* end;
    const char* title;
    const char* systems;
  } cases[] = {
      {"1/1/90", "1/1/09", "Lumatrak - Reporting on 1/1/9 to 1/1/90", "1:1/1"},
      {"1/1/91", "1/1/09", "Lumatrak - Reporting on 1/1/91 to 1/1/9", "1:1/2"},
      {"1/1/91", "1/1/10", "Lumatrak - Reporting on 1/1/10 to 1/1/91", "1:1/1"},
      {"1/1/90", "1/1/10", "Lumatrak - Reporting on 1/1/10 to 1/1/90", "1:1/1"},
  };
  for (const auto& c : cases) {
    Report({"-Rrep.txt", c.start, c.end});
    EXPECT_EQ(ReportText().substr(0, ReportText().find('\r')), c.title);
    EXPECT_EQ(ReportedSystems(), c.systems) << c.title;
  }
}

TEST_F(RunReportTest, YearsWithoutAnIndexAreSkipped) {
  // Only the years 97, 98 and 00 get an index; 96 and 99 are the gaps that the three ranges start
  // in, cross and end in.
  StoreDays({"1/1/97", "3/1/97", "3/2/97", "12/31/98", "1/1/00", "2/1/00", "2/2/00"});
  Report({"-Rrep.txt", "6/1/96", "3/1/97"});  // missing first year: from January 1 of the next
  EXPECT_EQ(ReportedSystems(), "1:1/1 1:1/2");
  Report({"-Rrep.txt", "12/1/98", "2/1/00"});  // missing middle year
  EXPECT_EQ(ReportedSystems(), "1:1/4 1:1/5 1:1/6");
  Report({"-Rrep.txt", "3/2/97", "2/1/99"});  // missing last year: the walk ends
  EXPECT_EQ(ReportedSystems(), "1:1/3 1:1/4");
}

// A start date outside the 12 x 31 index is never looked up; the walk goes
// on from the next position that is, and always ends.
TEST_F(RunReportTest, DatesOutsideTheIndex) {
  // The last day gives 96 an index, so the start in month 13 meets a year that can be read. Its
  // node 5 must still not be listed, as 12/31/96 comes before that start.
  StoreDays({"5/31/97", "6/1/97", "12/31/97", "1/15/98", "12/31/96"});
  const struct {
    const char* start;
    const char* end;
    const char* systems;  // "" when nothing is written
  } cases[] = {
      {"13/5/96", "2/1/98", "1:1/1 1:1/2 1:1/3 1:1/4"},  // past month 12: January 1 of 97
      {"5/40/97", "6/2/97", "1:1/2"},                    // past day 31: the next month
      {"6/0/97", "6/2/97", "1:1/2"},                     // day 0 is not stored
      {"6/1/97", "6/40/97", "1:1/2 1:1/3"},              // an end never reached: to 12/31
      {"13/40/97", "13/40/97", ""},
      {"12/40/97", "12/40/97", ""},
  };
  for (const auto& c : cases) {
    // Without this, a case that writes nothing would find the report of the case before it.
    fs_.Remove("rep.txt");
    Report({"-Rrep.txt", c.start, c.end});
    if (*c.systems == '\0') {
      EXPECT_FALSE(fs_.Exists("rep.txt")) << c.start;
    } else {
      EXPECT_EQ(ReportedSystems(), c.systems) << c.start;
    }
  }
}

TEST_F(RunReportTest, FiltersThatDropEverySystemStillWriteTitleHeaderAndTotals) {
  StoreWorkedExample();
  // The list lets only zone 5 pass and the store has no such system. The range does hold stored
  // days, and that is what decides whether a report is written, not how many systems pass.
  fs_.WriteFile("ONLY.LST", "5:ALL\r\n");
  Report({"-Rrep.txt", "-Xonly.lst", "1/5/97", "1/31/97"});
  EXPECT_EQ(ReportText(), Dos(R"(Lumatrak - Reporting on 1/5/97 to 1/31/97
System              Sent            Received          Total Time

Totals:
  Systems Contacted - 0
  Connect Time      - 00:00
  Data Sent         -   0b
  Data Received     -   0b
)"));
}

// 1:100/2 matches the -X list but is dropped by the -I list, and 1:200/1 is not in the -X list at
// all. What remains gives 10 + 20 + 30 + 40 = 100 seconds, or 01:40, with 4000 bytes sent and 6000
// received.
TEST_F(RunReportTest, TotalsCountOnlyTheSystemsThatPass) {
  StoreDay("1/5/97", {System("1:100/1", 1000, 10, 2000, 20), System("1:100/2", 1, 1, 1, 1),
                      System("1:200/1", 1, 1, 1, 1), System("2:1/1", 3000, 30, 4000, 40)});
  fs_.WriteFile("X.LST", "1:100/ALL 2:ALL\r\n");
  fs_.WriteFile("I.LST", "1:100/2\r\n");
  Report({"-Rrep.txt", "-Ii.lst", "-Xx.lst", "1/5/97", "1/5/97"});
  EXPECT_EQ(ReportedSystems(), "1:100/1 2:1/1");
  const std::string text = ReportText();
  EXPECT_NE(text.find("Systems Contacted - 2\r\n"), std::string::npos);
  EXPECT_NE(text.find("Connect Time      - 01:40\r\n"), std::string::npos);
  EXPECT_NE(text.find("Data Sent         - 4000b\r\n"), std::string::npos);
  EXPECT_NE(text.find("Data Received     - 6000b\r\n"), std::string::npos);
}

// Two days of 2147483647 seconds make 4294967294, or 1193046:28:14, which 32 bits signed cannot
// hold. The -75 seconds of 1:1/2 show as -01:15 and lower the send total to 1193046:26:59. In the
// combined layout sending and receiving are added as well, which doubles the first figure to
// 2386092:56:28.
TEST_F(RunReportTest, SecondsAreSummedWithoutWrapping) {
  const int64_t max32 = 2147483647;
  StoreDay("1/5/97", {System("1:1/1", 0, max32, 0, max32), System("1:1/2", 0, -75, 0, 0)});
  StoreDay("1/6/97", {System("1:1/1", 0, max32, 0, max32)});
  Report({"-Rrep.txt", "-T", "1/5/97", "1/6/97"});
  const std::string separate = ReportText();
  EXPECT_NE(separate.find("  0b/1193046:28:14"), std::string::npos);
  EXPECT_NE(separate.find("  0b/-01:15"), std::string::npos);
  EXPECT_NE(separate.find("Send Time         - 1193046:26:59\r\n"), std::string::npos);
  EXPECT_NE(separate.find("Receive Time      - 1193046:28:14\r\n"), std::string::npos);
  Report({"-Rrep.txt", "1/5/97", "1/6/97"});
  const std::string combined = ReportText();
  EXPECT_NE(combined.find("  0b       2386092:56:28\r\n"), std::string::npos);
  EXPECT_NE(combined.find("Connect Time      - 2386092:55:13\r\n"), std::string::npos);
}

}  // namespace
}  // namespace lumatrak
