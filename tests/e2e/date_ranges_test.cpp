// Ranges as the user types them: four-digit-year dates across 2000 and the
// ranges --range names from the clock, over a store harvested from one log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e.h"

namespace lumatrak::testing {
namespace {

// One stored day for each date, each with a system of its own.
const char* const kDays[] = {
    "12/31/94", "01/01/95", "12/31/99", "01/01/00", "12/31/11", "01/01/12",  // around 2000
    "01/31/24", "02/01/24", "02/29/24", "03/01/24",                          // a leap February
    "01/31/26", "02/01/26", "02/28/26", "03/01/26",                          // and a common one
    "12/27/26", "12/28/26", "01/03/27", "01/04/27",  // a week across a new year
};

std::string Log() {
  std::string log;
  int node = 1;
  for (const char* day : kDays) {
    log += std::string(day) + " 10:00  1:1/" + std::to_string(node++) + " connected\r\n";
    log += std::string(day) + " 10:01  TX -S: 100b, 00:01, 100 cps\r\n";
  }
  return log;
}

class DateRangesE2eTest : public E2eTest {
 protected:
  void SetUp() override {
    Write("MQ.LOG", Log());
    const RunResult r = RunAt("2027-06-01", {});
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }

  RunResult RunAt(const char* today, std::vector<std::string> args) {
    RunOptions options;
    options.env["LUMATRAK_TODAY"] = today;
    args.insert(args.begin(), {"-S-", "-Fnone"});
    return Run(args, options);
  }

  // The dates of the CSV's rows, one row per stored day here.
  std::vector<std::string> CsvDays(const char* today, const std::vector<std::string>& args) {
    std::vector<std::string> with_csv = args;
    with_csv.push_back("--csv=-");
    const RunResult r = RunAt(today, with_csv);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> days;
    size_t line = r.out.find("\r\n");  // after the header row
    while (line != std::string::npos && line + 2 < r.out.size()) {
      days.push_back(r.out.substr(line + 2, 10));
      line = r.out.find("\r\n", line + 2);
    }
    return days;
  }
};

TEST_F(DateRangesE2eTest, FourDigitYearDatesWalkTheCalendarAcross2000) {
  const std::vector<std::string> across = {"1995-01-01", "1999-12-31", "2000-01-01", "2011-12-31"};
  EXPECT_EQ(CsvDays("2027-06-01", {"1995-01-01", "2011-12-31"}), across);
  EXPECT_EQ(CsvDays("2027-06-01", {"2011-12-31", "1995-01-01"}), across);  // reversed
  EXPECT_EQ(CsvDays("2027-06-01", {"1999-12-31", "2000-01-01"}),
            (std::vector<std::string>{"1999-12-31", "2000-01-01"}));
  // The same days with two-digit years are no range across 2000: 95 to 11
  // is put in order as 11 to 95.
  EXPECT_EQ(CsvDays("2027-06-01", {"1/1/95", "12/31/11"}),
            (std::vector<std::string>{"2011-12-31", "2012-01-01", "2024-01-31", "2024-02-01",
                                      "2024-02-29", "2024-03-01", "2026-01-31", "2026-02-01",
                                      "2026-02-28", "2026-03-01", "2026-12-27", "2026-12-28",
                                      "2027-01-03", "2027-01-04", "1994-12-31", "1995-01-01"}));
}

TEST_F(DateRangesE2eTest, TextReportOfARangeAcross2000) {
  const RunResult r = RunAt("2027-06-01", {"-R", "1995-01-01", "2011-12-31"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("Lumatrak - Reporting on 1/1/95 to 12/31/11\r\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("Systems Contacted - 4\r\n"), std::string::npos) << r.out;
}

struct NamedCase {
  const char* today;
  const char* range;
  std::vector<std::string> days;
};

TEST_F(DateRangesE2eTest, NamedRangesFromTheClock) {
  const NamedCase cases[] = {
      {"2027-01-06", "last-week", {"2026-12-28", "2027-01-03"}},
      {"2027-01-04", "last-week", {"2026-12-28", "2027-01-03"}},  // on a Monday
      {"2024-03-10", "last-month", {"2024-02-01", "2024-02-29"}},
      {"2026-03-10", "last-month", {"2026-02-01", "2026-02-28"}},
      {"2024-03-01", "yesterday", {"2024-02-29"}},
      {"2026-03-01", "yesterday", {"2026-02-28"}},
      {"2026-02-28", "this-month", {"2026-02-01", "2026-02-28"}},
      {"2027-01-04",
       "last-year",
       {"2026-01-31", "2026-02-01", "2026-02-28", "2026-03-01", "2026-12-27", "2026-12-28"}},
      {"2027-01-04", "this-year", {"2027-01-03", "2027-01-04"}},
  };
  for (const NamedCase& c : cases) {
    EXPECT_EQ(CsvDays(c.today, {std::string("--range=") + c.range}), c.days)
        << c.range << " on " << c.today;
  }
}

TEST_F(DateRangesE2eTest, OutputNamesTakeTheRangesStart) {
  const RunResult r = RunAt("2027-01-06", {"--range=last-week", "-Rweek-%Y-%m-%d.txt",
                                           "--csv=week-%Y.csv", "--html=100%%-%m.html"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Read("week-2026-12-28.txt").rfind("Lumatrak - Reporting on 12/28/26 to 1/3/27\r\n", 0),
            0u);
  EXPECT_TRUE(Exists("week-2026.csv"));
  EXPECT_TRUE(Exists("100%-12.html"));
  // Without --range a name is taken as it stands.
  const RunResult plain = RunAt("2027-01-06", {"-Rweek-%Y.txt", "2026-12-28", "2027-01-03"});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  EXPECT_TRUE(Exists("week-%Y.txt"));
}

}  // namespace
}  // namespace lumatrak::testing
