#include "report/period_totals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "report/calendar.h"
#include "report/report_fixture.h"
#include "report/report_model.h"
#include "store/real6.h"

namespace lumatrak {
namespace {

DayTotals Day(DateTriple date, int64_t sent, int64_t received, uint64_t sessionsOk = 0) {
  DayTotals day;
  day.date = date;
  day.bytesSent.Add(Real6::FromInteger(sent));
  day.bytesReceived.Add(Real6::FromInteger(received));
  if (sessionsOk != 0) {
    day.links.known = LinkFigures::kSessions;
    day.links.sessionsInOk = sessionsOk;
  }
  return day;
}

// "date sent+received sessions" per period, to compare at a glance.
std::string Text(const std::vector<DayTotals>& periods) {
  std::string text;
  for (const DayTotals& p : periods) {
    if (!text.empty()) text += ", ";
    text += IsoDateText(p.date) + " " + Int128ToText(p.bytesSent.Value().Truncated()) + "+" +
            Int128ToText(p.bytesReceived.Value().Truncated());
    if (p.links.Knows(LinkFigures::kSessions)) text += " s" + std::to_string(p.links.sessionsOk());
  }
  return text;
}

TEST(PeriodTotalsTest, DaysSumIntoTheirMonthsAndYears) {
  // Across the turn of the century, and a month without days in between.
  const std::vector<DayTotals> days = {
      Day({11, 30, 99}, 1, 2, 3), Day({12, 1, 99}, 10, 20),   Day({12, 31, 99}, 100, 200, 4),
      Day({2, 1, 100}, 1000, 0),  Day({2, 29, 100}, 0, 2000),
  };
  EXPECT_EQ(Text(TotalsByMonth(days)),
            "1999-11-01 1+2 s3, 1999-12-01 110+220 s4, 2000-02-01 1000+2000");
  EXPECT_EQ(Text(TotalsByYear(days)), "1999-01-01 111+222 s7, 2000-01-01 1000+2000");
  EXPECT_TRUE(TotalsByMonth({}).empty());
}

TEST(PeriodTotalsTest, BusiestDaysComeFirstAndTiesKeepDateOrder) {
  const std::vector<DayTotals> days = {
      Day({3, 1, 94}, 5, 5),  Day({3, 2, 94}, 1, 0), Day({3, 3, 94}, 0, 10),
      Day({3, 4, 94}, 30, 0), Day({3, 5, 94}, 2, 8),
  };
  EXPECT_EQ(Text(BusiestDays(days, 3)), "1994-03-04 30+0, 1994-03-01 5+5, 1994-03-03 0+10");
  EXPECT_EQ(BusiestDays(days, 10).size(), 5u);
  EXPECT_TRUE(BusiestDays(days, 0).empty());
}

// The model keeps only the days on which a system that passes the address
// lists has a record, whether the range is walked once or in two halves.
class ModelDaysTest : public ReportFixture {};

TEST_F(ModelDaysTest, DaysOfSystemsThatDoNotPassAreLeftOut) {
  StoreDay("1/5/94", {System("1:1/1", 100)});
  StoreDay("2/6/94", {System("2:2/2", 7)});
  StoreDay("6/7/94", {System("1:1/1", 0), System("2:2/2", 9)});
  fs_.WriteFile("X.LST", "1:ALL\r\n");  // only zone 1
  for (const bool twoHalves : {false, true}) {
    Settings settings;
    settings.exclusiveListFile = "X.LST";
    AddressFilters filters;
    LoadAddressFilters(fs_, settings, filters);
    const DateTriple start{1, 1, 94};
    const DateTriple end{12, 31, 94};
    const ReportModel model =
        twoHalves ? BuildReportModelInTwoHalves(fs_, start, end, filters, {4, 1, 94})
                  : BuildReportModel(fs_, start, end, filters, nullptr);
    // A zero-traffic record of a passing system still makes its day.
    EXPECT_EQ(Text(model.days), "1994-01-05 100+0, 1994-06-07 0+0") << twoHalves;
  }
}

}  // namespace
}  // namespace lumatrak
