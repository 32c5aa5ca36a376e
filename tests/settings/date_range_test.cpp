// Ranges in the calendar: four-digit-year dates, the ranges --range names,
// and how both become the report's two-digit dates.
#include "settings/date_range.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/settings.h"
#include "settings/usage_error.h"
#include "text/calendar_day.h"

namespace lumatrak {
namespace {

// Table-driven checks that start at the calendar functions and end at the whole command line.
// NamedRange and StoreRange are called directly with explicit dates, so those tests need no clock.
// The later tests parse argument lists through a fixture whose clock is fixed, then compare the
// dates and file names left in Settings. Bad input is expected to surface as a UsageError, both
// from the functions and from the parse.
struct NamedRangeCase {
  CalendarDate today;
  const char* name;
  const char* start;
  const char* end;
};

// The "this-" ranges end today, while the "last-" ranges are whole periods. For 2027-01-06, a
// Wednesday, the current week began on Monday 2027-01-04, so last-week is the seven days before
// it, 2026-12-28 to 2027-01-03.
TEST(NamedRangeTest, CountedFromToday) {
  const NamedRangeCase cases[] = {
      {{2026, 12, 17}, "yesterday", "2026-12-16", "2026-12-16"},
      {{2027, 1, 1}, "yesterday", "2026-12-31", "2026-12-31"},
      {{2024, 3, 1}, "yesterday", "2024-02-29", "2024-02-29"},
      // Weeks run Monday to Sunday; 2026-12-17 is a Thursday.
      {{2026, 12, 17}, "last-week", "2026-12-07", "2026-12-13"},
      {{2026, 12, 14}, "last-week", "2026-12-07", "2026-12-13"},  // on a Monday
      {{2026, 12, 20}, "last-week", "2026-12-07", "2026-12-13"},  // on a Sunday
      {{2027, 1, 6}, "last-week", "2026-12-28", "2027-01-03"},    // across a new year
      {{2024, 3, 15}, "last-month", "2024-02-01", "2024-02-29"},  // a leap February
      {{2026, 3, 1}, "last-month", "2026-02-01", "2026-02-28"},
      {{2100, 3, 31}, "last-month", "2100-02-01", "2100-02-28"},  // no leap day in 2100
      {{2027, 1, 31}, "last-month", "2026-12-01", "2026-12-31"},
      {{2026, 12, 17}, "this-month", "2026-12-01", "2026-12-17"},
      {{2026, 12, 1}, "this-month", "2026-12-01", "2026-12-01"},
      {{2026, 12, 17}, "last-year", "2025-01-01", "2025-12-31"},
      {{2000, 1, 1}, "last-year", "1999-01-01", "1999-12-31"},
      {{2026, 12, 17}, "this-year", "2026-01-01", "2026-12-17"},
      {{2026, 12, 17}, "Last-Month", "2026-11-01", "2026-11-30"},  // any case
  };
  for (const NamedRangeCase& c : cases) {
    const CalendarRange range = NamedRange(c.name, c.today);
    const std::string today = CalendarDateText(c.today);
    EXPECT_EQ(CalendarDateText(range.start), c.start) << c.name << " on " << today;
    EXPECT_EQ(CalendarDateText(range.end), c.end) << c.name << " on " << today;
  }
  // An unknown name throws; there is no fallback range.
  EXPECT_THROW(NamedRange("tomorrow", {2026, 12, 17}), UsageError);
}

// Triples are month, day, year. The year is a count that may pass 99, so 111 is a legal end year
// here.
struct StoreRangeCase {
  CalendarRange range;
  DateTriple start;
  DateTriple end;
};

// The end year is the start's two-digit year plus the difference of the full years: 1995 to 2011
// gives 95 + 16 = 111. Reducing 2011 to 11 instead would put the end before the start.
TEST(StoreRangeTest, EndYearCountsOnFromTheStartsTwoDigitYear) {
  const StoreRangeCase cases[] = {
      {{{1994, 3, 1}, {1994, 3, 31}}, {3, 1, 94}, {3, 31, 94}},
      {{{1995, 1, 1}, {2011, 12, 31}}, {1, 1, 95}, {12, 31, 111}},
      {{{1999, 12, 31}, {2000, 1, 1}}, {12, 31, 99}, {1, 1, 100}},
      {{{2000, 1, 1}, {2026, 6, 1}}, {1, 1, 0}, {6, 1, 26}},
      {{{1995, 1, 1}, {2094, 12, 31}}, {1, 1, 95}, {12, 31, 194}},  // 99 years: the most
  };
  for (const StoreRangeCase& c : cases) {
    const auto [start, end] = StoreRange(c.range);
    EXPECT_EQ(start, c.start) << CalendarDateText(c.range.start);
    EXPECT_EQ(end, c.end) << CalendarDateText(c.range.end);
  }
  // The limit is a difference of 99 in the year numbers. 1995 to 2095 is 100 and refused; so is
  // 1900-12-31 to 2000-01-01, though it spans only 99 years and a day.
  EXPECT_THROW(StoreRange({{1995, 1, 1}, {2095, 1, 1}}), UsageError);
  EXPECT_THROW(StoreRange({{1900, 12, 31}, {2000, 1, 1}}), UsageError);  // by years, not days
}

class DateArgumentsTest : public ::testing::Test {
 protected:
  // Starts from default Settings and reads no configuration file, so results depend only on the
  // arguments and the clock. A UsageError passes through to the caller.
  Settings Parse(const std::vector<std::string>& args) {
    Settings settings;
    ParseCommandLine(args, clock_, settings);
    return settings;
  }
  // Seen from this day, last-month is December 2026 and last-week crosses into 2027.
  FixedClock clock_{{2027, 1, 6}};
};

// An empty triple stands for a date that was not given.
struct DatePairCase {
  std::vector<std::string> args;
  DateTriple start;
  DateTriple end;
};

// Two four-digit-year dates are sorted and converted as a pair, which is how 2011 becomes 111. In
// a mixed pair nothing is sorted or counted on: 1998-12-20 is just 98 and stays in its typed
// place. With more than two dates, the last one is the end.
TEST_F(DateArgumentsTest, FourDigitYearDates) {
  const DatePairCase cases[] = {
      {{"1995-01-01", "2011-12-31"}, {1, 1, 95}, {12, 31, 111}},
      {{"2011-12-31", "1995-01-01"}, {1, 1, 95}, {12, 31, 111}},  // put in calendar order
      {{"2026-12-01"}, {12, 1, 26}, {}},
      {{"1994-03-01", "-S-", "1994-03-15", "1994-03-31"}, {3, 1, 94}, {3, 31, 94}},
      // Mixed: each is its two-digit date and the classic rules apply.
      {{"1998-12-20", "1/10/02"}, {12, 20, 98}, {1, 10, 2}},
      {{"1/10/02", "1998-12-20"}, {1, 10, 2}, {12, 20, 98}},
      {{"12/25/1999", "1/1/00"}, {12, 25, 19}, {1, 1, 0}},  // two-digit years as ever
  };
  for (const DatePairCase& c : cases) {
    const Settings s = Parse(c.args);
    EXPECT_EQ(s.startDate, c.start) << ::testing::PrintToString(c.args);
    EXPECT_EQ(s.endDate, c.end) << ::testing::PrintToString(c.args);
  }
}

TEST_F(DateArgumentsTest, RefusedDates) {
  // Refused are days that do not exist, spans of 100 years in either order, and --range together
  // with a date argument, whichever comes first and in either date form.
  const std::vector<std::string> refused[] = {
      {"2026-02-30"},
      {"2026-13-01", "2026-12-31"},
      {"1995-01-01", "2095-01-01"},
      {"2095-01-01", "1995-01-01"},
      {"--range=last-month", "3/1/94"},
      {"2026-12-01", "--range=last-month"},
  };
  for (const std::vector<std::string>& args : refused) {
    EXPECT_THROW(Parse(args), UsageError) << ::testing::PrintToString(args);
  }
  // What is no date at all is still passed over.
  EXPECT_NO_THROW(Parse({"--range=last-month", "12-25-99", "x"}));
}

TEST_F(DateArgumentsTest, RangeSetsBothDatesFromTheClock) {
  const Settings s = Parse({"--range=last-week"});
  // The parentheses keep the macro from splitting the braced triple at its commas.
  EXPECT_EQ(s.startDate, (DateTriple{12, 28, 26}));
  EXPECT_EQ(s.endDate, (DateTriple{1, 3, 27}));
}

// In the expected names, "NONE" means no file and an empty string means standard output.
struct OutputNameCase {
  std::vector<std::string> args;
  std::string report;
  std::string second;
  std::string csv;
  std::string html;
};

// With --range, %Y, %m and %d become parts of the range's start and %% a single percent sign. The
// clock makes last-month start on 2026-12-01, so -P%d.txt gives 01.txt. Without --range the name
// stays as typed, even with a code such as %x that would otherwise be refused.
TEST_F(DateArgumentsTest, OutputNamesHoldTheRangesStartOnlyWithRange) {
  const OutputNameCase cases[] = {
      {{"--range=last-month", "-Rreport-%Y-%m.txt", "-P%d.txt", "--csv=%Y.csv",
        "--html=100%%.html"},
       "report-2026-12.txt",
       "01.txt",
       "2026.csv",
       "100%.html"},
      {{"-Rreport-%Y-%m.txt", "--csv=%x", "1/1/94", "1/2/94"},
       "report-%Y-%m.txt",
       "NONE",
       "%x",
       "NONE"},
      {{"--range=yesterday", "-R", "--csv=-", "-Pnone"}, "", "NONE", "", "NONE"},
  };
  for (const OutputNameCase& c : cases) {
    const Settings s = Parse(c.args);
    EXPECT_EQ(s.reportFile, c.report) << ::testing::PrintToString(c.args);
    EXPECT_EQ(s.secondReportFile, c.second) << ::testing::PrintToString(c.args);
    EXPECT_EQ(s.extra.csvFile, c.csv) << ::testing::PrintToString(c.args);
    EXPECT_EQ(s.extra.htmlFile, c.html) << ::testing::PrintToString(c.args);
  }
  // Other letters after the percent sign are refused, and so is a percent sign that ends the name.
  for (const char* bad : {"-Rreport-%y.txt", "-P50%", "--csv=%H.csv", "--html=%"}) {
    EXPECT_THROW(Parse({"--range=last-month", bad}), UsageError) << bad;
  }
  const Settings s = Parse({"--range=last-month", "--json=%Y-%m.json", "--summary=-"});
  EXPECT_EQ(s.extra.jsonFile, "2026-12.json");
  EXPECT_EQ(s.extra.summaryFile, "");
  EXPECT_THROW(Parse({"--range=last-month", "--summary=%q.txt"}), UsageError);
  // A name that the years would make longer than a setting holds.
  std::string many_years;
  // The typed name has 240 characters, but each %Y grows from two to four, giving 480. The result
  // is refused, not cut.
  for (int i = 0; i < 120; ++i) many_years += "%Y";
  EXPECT_THROW(Parse({"--range=last-month", "-R" + many_years}), UsageError);
}

}  // namespace
}  // namespace lumatrak
