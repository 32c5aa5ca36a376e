#include "report/chart_parts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "report/calendar.h"
#include "report/svg_charts.h"

namespace lumatrak {
namespace {

std::vector<std::string> Labels(const std::vector<chart::TimeTick>& ticks) {
  std::vector<std::string> labels;
  for (const chart::TimeTick& tick : ticks) labels.push_back(tick.label);
  return labels;
}

TEST(TimeTicksTest, MarksFallOnCalendarBoundariesFewEnoughNotToCollide) {
  struct Case {
    DateTriple start;
    DateTriple end;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      // A month: a week apart, on its days.
      {{1, 1, 97},
       {1, 31, 97},
       {"1997-01-01", "1997-01-08", "1997-01-15", "1997-01-22", "1997-01-29"}},
      // A year of weekly bars: every month start.
      {{1, 1, 97},
       {12, 31, 97},
       {"1997-01", "1997-02", "1997-03", "1997-04", "1997-05", "1997-06", "1997-07", "1997-08",
        "1997-09", "1997-10", "1997-11", "1997-12"}},
      // Starting mid-March, every second month: counted from January, not
      // from the start, so April is passed over.
      {{3, 15, 96},
       {9, 30, 97},
       {"1996-05", "1996-07", "1996-09", "1996-11", "1997-01", "1997-03", "1997-05", "1997-07",
        "1997-09"}},
      // Two years and a quarter: quarters.
      {{1, 1, 96},
       {3, 31, 98},
       {"1996-01", "1996-04", "1996-07", "1996-10", "1997-01", "1997-04", "1997-07", "1997-10",
        "1998-01"}},
      // Beyond that, years; a start after January 1 begins with the next.
      {{2, 15, 96}, {1, 10, 99}, {"1997", "1998", "1999"}},
      // Fifteen years across the century: every year, in four digits.
      {{1, 1, 95},
       {12, 31, 109},
       {"1995", "1996", "1997", "1998", "1999", "2000", "2001", "2002", "2003", "2004", "2005",
        "2006", "2007", "2008", "2009"}},
      // Thirty years of yearly bars: every second year, on even years.
      {{6, 1, 69},
       {12, 31, 98},
       {"1970", "1972", "1974", "1976", "1978", "1980", "1982", "1984", "1986", "1988", "1990",
        "1992", "1994", "1996", "1998"}},
  };
  for (const Case& c : cases) {
    const TrafficSeries series(c.start, c.end);
    const std::vector<chart::TimeTick> ticks = chart::TimeTicks(series);
    const std::string context = IsoDateText(c.start) + " to " + IsoDateText(c.end);
    EXPECT_EQ(Labels(ticks), c.labels) << context;
    for (size_t i = 0; i < ticks.size(); ++i) {
      EXPECT_GE(ticks[i].at, 0) << context;
      EXPECT_LT(ticks[i].at, 1) << context;
      if (i > 0) {
        EXPECT_GT(ticks[i].at, ticks[i - 1].at) << context;
      }
    }
  }
}

// A month's mark sits where its first day starts, not at the middle of the
// week or month bar it falls in.
TEST(TimeTicksTest, BoundaryMarksSitAtTheStartOfTheirDay) {
  const TrafficSeries weeks({1, 1, 97}, {12, 31, 97});
  ASSERT_EQ(weeks.step(), SeriesStep::kWeek);
  ASSERT_EQ(weeks.points().size(), 53u);
  const std::vector<chart::TimeTick> ticks = chart::TimeTicks(weeks);
  ASSERT_EQ(ticks[6].label, "1997-07");
  EXPECT_DOUBLE_EQ(ticks[6].at, 181.0 / (7 * 53));  // January to June: 181 days

  const TrafficSeries months({7, 1, 95}, {6, 30, 99});
  ASSERT_EQ(months.step(), SeriesStep::kMonth);
  const std::vector<chart::TimeTick> years = chart::TimeTicks(months);
  ASSERT_EQ(years.front().label, "1996");
  EXPECT_DOUBLE_EQ(years.front().at, 6.0 / 48);
}

TEST(ChartUnitsTest, AxesTakeTheLargestUnitTheirTopReaches) {
  constexpr double kK = 1024;
  struct Case {
    double top;
    double unit;
    double tick;
    const char* label;
  };
  const Case cases[] = {
      {0, 1, 0, "0"},
      {1023, 1, 750, "750 b"},
      {1024, kK, 512, "0.5 K"},
      {8000 * kK * kK, kK * kK * kK, 6 * kK * kK * kK, "6 G"},
      {2000 * kK * kK * kK, kK * kK * kK * kK, 0.5 * kK * kK * kK * kK, "0.5 T"},
      {std::pow(kK, 6), std::pow(kK, 4), std::pow(kK, 5), "1024 T"},  // no unit past T
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chart::UnitFor(c.top), c.unit) << c.top;
    EXPECT_EQ(AxisBytes(c.tick, c.unit), c.label) << c.top;
  }
  // A few bytes are stepped in whole bytes.
  EXPECT_EQ(chart::NiceStep(3, 1), 1);
}

}  // namespace
}  // namespace lumatrak
