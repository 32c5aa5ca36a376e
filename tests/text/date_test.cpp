#include "text/date.h"

#include <gtest/gtest.h>

namespace lumatrak {
namespace {

struct DateCase {
  const char* text;
  DateTriple date;  // month 0: invalid
};

TEST(ParseDateTest, Table) {
  const DateCase cases[] = {
      {"12/25/99", {12, 25, 99}},
      {"3/14/94 10:22 rest of a log line", {3, 14, 94}},
      {"01/02/03", {1, 2, 3}},
      {"12/25/1999", {12, 25, 19}},  // only two year characters are read
      {"13/40/99", {13, 40, 99}},    // no range check beyond the number
      {" 1/ 2/ 3", {1, 2, 3}},
      {"12/25/5", {12, 25, 5}},
      {"0/5/99", {}},
      {"12-25-99", {}},
      {"12/25/", {}},
      {"12/25", {}},
      {"1/2/3/", {}},  // year text "3/" is not a number
      {"1/-3/99", {}},
      {"70000/1/99", {}},
      {"x/1/99", {}},
      {"", {}},
  };
  for (const DateCase& c : cases) {
    const DateTriple got = ParseDate(c.text);
    EXPECT_EQ(got.month, c.date.month) << c.text;
    if (c.date.month != 0) {
      EXPECT_EQ(got, c.date) << c.text;
    }
  }
}

TEST(TodayTest, YearModulo100) {
  FixedClock clock({2005, 12, 25});
  EXPECT_EQ(Today(clock), (DateTriple{12, 25, 5}));
  clock.Set({2000, 1, 1});
  EXPECT_EQ(Today(clock), (DateTriple{1, 1, 0}));
}

}  // namespace
}  // namespace lumatrak
