/*
 * Checks calendar dates read from text, moved by days, placed in the week and written back. The
 * ISO table keeps two questions apart: whether text has the look of an ISO date, and whether it
 * names a real day. Text may pass the first and fail the second, as 2026-02-30 does.
 */
#include "text/calendar_day.h"

#include <gtest/gtest.h>

#include <optional>

namespace lumatrak {
namespace {

// gtest's templates find operators through the argument's own namespace, and that lookup skips
// unnamed namespaces. The tests therefore write EXPECT_TRUE(a == b) instead of EXPECT_EQ.
bool operator==(const CalendarDate& a, const CalendarDate& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

// In the rows below, four digits and a dash are enough for looksIso: "2026-12" has it without a
// day, "202-12-01" and "20261201" do not.
struct IsoCase {
  const char* text;
  bool looksIso;
  std::optional<CalendarDate> date;
};

TEST(IsoDateTest, Table) {
  const IsoCase cases[] = {
      {"2026-12-01", true, CalendarDate{2026, 12, 1}},
      {"1994-3-7", true, CalendarDate{1994, 3, 7}},
      {"2024-02-29", true, CalendarDate{2024, 2, 29}},  // leap year
      {"2000-02-29", true, CalendarDate{2000, 2, 29}},  // divisible by 400
      {"1900-02-29", true, std::nullopt},               // divisible by 100 only
      {"2026-02-29", true, std::nullopt},
      {"2026-02-30", true, std::nullopt},
      {"2026-04-31", true, std::nullopt},
      {"2026-13-01", true, std::nullopt},
      {"2026-00-10", true, std::nullopt},
      {"2026-01-00", true, std::nullopt},
      {"2026-12", true, std::nullopt},
      {"2026-12-01x", true, std::nullopt},
      {"2026-001-01", true, std::nullopt},
      {"2026-12-01 ", true, std::nullopt},
      {"2026--1-01", true, std::nullopt},
      {"12-25-99", false, std::nullopt},  // the classic non-date stays none of ours
      {"12/25/1999", false, std::nullopt},
      {"202-12-01", false, std::nullopt},
      {"20261201", false, std::nullopt},
      {"", false, std::nullopt},
  };
  for (const IsoCase& c : cases) {
    EXPECT_EQ(LooksLikeIsoDate(c.text), c.looksIso) << c.text;
    const std::optional<CalendarDate> got = ParseIsoDate(c.text);
    // ASSERT ends the test on a mismatch, so c.date is known to hold a value when it is
    // dereferenced below.
    ASSERT_EQ(got.has_value(), c.date.has_value()) << c.text;
    if (got) {
      EXPECT_TRUE(*got == *c.date) << c.text;
    }
  }
}

TEST(CalendarDayTest, AddDaysCrossesMonthsYearsAndLeapDays) {
  // 2024 has a February 29; 2100 has none, being divisible by 100 but not by 400. In the last case
  // 25 + 8 = 33, and 33 - 31 gives January 2.
  EXPECT_TRUE(AddDays({2026, 12, 31}, 1) == (CalendarDate{2027, 1, 1}));
  EXPECT_TRUE(AddDays({2027, 1, 1}, -1) == (CalendarDate{2026, 12, 31}));
  EXPECT_TRUE(AddDays({2024, 3, 1}, -1) == (CalendarDate{2024, 2, 29}));
  EXPECT_TRUE(AddDays({2100, 3, 1}, -1) == (CalendarDate{2100, 2, 28}));
  EXPECT_TRUE(AddDays({1999, 12, 25}, 8) == (CalendarDate{2000, 1, 2}));
}

TEST(CalendarDayTest, DayOfWeekCountsFromMonday) {
  EXPECT_EQ(DayOfWeek({2026, 12, 14}), 0);  // a Monday
  EXPECT_EQ(DayOfWeek({2026, 12, 20}), 6);  // a Sunday
  EXPECT_EQ(DayOfWeek({2000, 1, 1}), 5);    // a Saturday
}

TEST(CalendarDayTest, TextHasFourDigitYearAndTwoDigitMonthAndDay) {
  EXPECT_EQ(CalendarDateText({1994, 3, 7}), "1994-03-07");
  EXPECT_EQ(CalendarDateText({987, 12, 31}), "0987-12-31");
}

}  // namespace
}  // namespace lumatrak
