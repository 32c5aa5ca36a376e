/*
 * Checks how a date range is divided into points for a traffic chart, and the calendar functions
 * beneath it. A TrafficSeries picks its step from the length of the range and lays out its points
 * when it is made; AddDay then adds a day's bytes to the point covering that date.
 */
#include "report/traffic_series.h"

#include <gtest/gtest.h>

#include "report/calendar.h"

namespace lumatrak {
namespace {

TEST(TrafficSeriesTest, LongerRangesTakeLongerSteps) {
  struct Case {
    DateTriple start;
    DateTriple end;
    SeriesStep step;
    size_t points;
    const char* first;
    const char* last;
  };
  // January 1 to July 8, 1996 is 190 days and still goes by day. One day more makes it weeks: 191
  // / 7 rounds up to 28 points, the last of them covering only two days.
  const Case cases[] = {
      {{3, 14, 94}, {3, 14, 94}, SeriesStep::kDay, 1, "1994-03-14", "1994-03-14"},
      {{1, 1, 96}, {7, 8, 96}, SeriesStep::kDay, 190, "1996-01-01", "1996-07-08"},
      {{1, 1, 96}, {7, 9, 96}, SeriesStep::kWeek, 28, "1996-01-01", "1996-07-08"},
      {{1, 1, 90}, {12, 31, 99}, SeriesStep::kMonth, 120, "1990-01-01", "1999-12-01"},
      {{12, 20, 98}, {1, 10, 102}, SeriesStep::kWeek, 160, "1998-12-20", "2002-01-06"},
      {{1, 1, 70}, {12, 31, 99}, SeriesStep::kYear, 30, "1970-01-01", "1999-01-01"},
      // An end the walk never meets runs to December 31.
      {{12, 1, 97}, {12, 40, 97}, SeriesStep::kDay, 31, "1997-12-01", "1997-12-31"},
      // A start past day 31 reads from the next month.
      {{2, 40, 97}, {3, 2, 97}, SeriesStep::kDay, 2, "1997-03-01", "1997-03-02"},
  };
  for (const Case& c : cases) {
    const TrafficSeries series(c.start, c.end);
    const std::string context = DateText(c.start) + " to " + DateText(c.end);
    EXPECT_EQ(series.step(), c.step) << context;
    ASSERT_EQ(series.points().size(), c.points) << context;
    EXPECT_EQ(IsoDateText(series.points().front().first), c.first) << context;
    // A point carries the first day of its step, so the last one can lie before the end of the
    // range.
    EXPECT_EQ(IsoDateText(series.points().back().first), c.last) << context;
  }
}

TEST(TrafficSeriesTest, DaysAddToThePointThatCoversThem) {
  TrafficSeries series({1, 1, 96}, {12, 31, 96});  // weeks
  series.AddDay({1, 7, 96}, Real6::FromInteger(5), Real6::FromInteger(1));
  series.AddDay({1, 8, 96}, Real6::FromInteger(6), Real6::FromInteger(2));
  series.AddDay({2, 30, 96}, Real6::FromInteger(7), Real6());  // no such day: the next week
  ASSERT_EQ(series.step(), SeriesStep::kWeek);
  const auto& points = series.points();
  EXPECT_EQ(points[0].bytesSent.whole(), 5);
  EXPECT_EQ(points[1].bytesSent.whole(), 6);
  EXPECT_EQ(points[1].bytesReceived.whole(), 2);
  EXPECT_EQ(points[8].bytesSent.whole(), 7);  // 3/1/96 starts day 60, week 8
  // The sum over the whole series, 5 + 6 + 7, shows that no day was lost or added twice, wherever
  // it landed.
  int64_t total = 0;
  for (const TrafficPoint& p : points) total += p.bytesSent.whole();
  EXPECT_EQ(total, 18);
}

// Years 0 to 68 belong to the 2000s and 69 to 99 to the 1900s; from 100 on they count from 1900,
// so 2 and 102 both mean 2002. DaySerial is given the form from 100 up here, which keeps December
// 31, 1999 and the next day one apart.
TEST(CalendarTest, FourDigitYearsAndLeapDays) {
  EXPECT_EQ(IsoYear(69), 1969);
  EXPECT_EQ(IsoYear(99), 1999);
  EXPECT_EQ(IsoYear(0), 2000);
  EXPECT_EQ(IsoYear(68), 2068);
  EXPECT_EQ(IsoYear(102), 2002);
  EXPECT_EQ(DaysInMonth(100, 2), 29);  // 2000
  EXPECT_EQ(DaysInMonth(96, 2), 29);
  EXPECT_EQ(DaysInMonth(97, 2), 28);
  EXPECT_EQ(DaySerial({3, 1, 100}) - DaySerial({2, 28, 100}), 2);
  EXPECT_EQ(DaySerial({1, 1, 100}) - DaySerial({12, 31, 99}), 1);
  EXPECT_EQ(NextDay({12, 31, 99}), (DateTriple{1, 1, 100}));
  EXPECT_EQ(IsoDateText({3, 7, 5}), "2005-03-07");
}

}  // namespace
}  // namespace lumatrak
