/*
 * Runs whole reports over stored days and compares the CSV export byte for byte. Each test stores
 * days through the fixture, passes command line arguments to Report and reads the result from the
 * fixture's file system or its standard output. The expected text is the header followed by the
 * rows in full, so order, number format and line ends are all checked together. The parameterized
 * dates test reuses the same fixture with pairs of days.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "report/csv_report.h"
#include "report/report_fixture.h"
#include "store/day_record.h"
#include "store/format.h"
#include "store/year_file_name.h"
#include "store/year_index.h"

namespace lumatrak {
namespace {

// Fourteen columns. The rows expected below fill the first six and end in eight commas: the other
// eight fields are empty, not 0.
constexpr char kHeader[] =
    "date,address,bytes_sent,bytes_received,seconds_sent,seconds_received,"
    "sessions_in_ok,sessions_in_failed,sessions_out_ok,sessions_out_failed,"
    "calls_unanswered,files_sent,files_received,seconds_online\r\n";

using CsvTest = RangeExampleFixture;

// The dates are given latest first, yet the rows run from the earlier day to the later.
TEST_F(CsvTest, OneRowPerStoredDayAndSystemInDateThenAddressOrder) {
  StoreExample();
  Report({"--csv=out.csv", "-S-", "1/31/97", "1/5/97"});
  EXPECT_EQ(fs_.Read("out.csv"), std::string(kHeader) +
                                     "1997-01-05,1:234/56.7,900,61440,3,59,,,,,,,,\r\n"
                                     "1997-01-05,2:502/123.0,786432,1048576,40,3000,,,,,,,,\r\n"
                                     "1997-01-31,2:502/123.0,786432,1048576,35,725,,,,,,,,\r\n");
  // The exact set of names also shows that no temporary file and no text report are left beside
  // the store's two files.
  EXPECT_EQ(fs_.Names(), (std::set<std::string>{"LMTRK97.IDX", "LMTRK97.Dat", "out.csv"}));
  EXPECT_EQ(console_.clears, 0);
}

// 1:234/56.7 gets no row because neither entry of the -X list covers it. The -X and -I lists apply
// together in one run.
TEST_F(CsvTest, TheAddressListsNarrowTheRows) {
  StoreExample();
  fs_.WriteFile("only.lst", "2:ALL 3:ALL\r\n");
  fs_.WriteFile("ign.lst", "3:3/3\r\n");
  Report({"--csv=out.csv", "-S-", "-Xonly.lst", "-Iign.lst", "1/1/97", "2/28/97"});
  EXPECT_EQ(fs_.Read("out.csv"), std::string(kHeader) +
                                     "1997-01-05,2:502/123.0,786432,1048576,40,3000,,,,,,,,\r\n"
                                     "1997-01-31,2:502/123.0,786432,1048576,35,725,,,,,,,,\r\n");
}

// The older export has to go even when there are no rows, or it would pass for the result of this
// range.
TEST_F(CsvTest, ARangeWithNothingStoredGivesTheHeaderAlone) {
  StoreExample();
  fs_.WriteFile("out.csv", "an older export\r\n");
  Report({"--csv=out.csv", "-Rrep.txt", "-S-", "3/1/97", "3/31/97"});
  EXPECT_EQ(fs_.Read("out.csv"), kHeader);
  EXPECT_FALSE(fs_.Exists("rep.txt"));  // the text report still writes nothing
}

// One date or none is not a range for the export: an existing file keeps its content and a new one
// is not created.
TEST_F(CsvTest, WithoutTwoDatesNothingIsWritten) {
  StoreExample();
  fs_.WriteFile("out.csv", "an older export\r\n");
  Report({"--csv=out.csv", "-S-", "1/5/97"});
  EXPECT_EQ(fs_.Read("out.csv"), "an older export\r\n");
  Report({"--csv=new.csv", "-S-"});
  EXPECT_FALSE(fs_.Exists("new.csv"));
}

// The value of FromParts is the mantissa times 2^(exponent - 168). For the first count that is
// 9873 * 2^26 * 2^-29 = 9873 / 8 = 1234.125. Fractions, signs and digits beyond 2^53 must all
// survive, so the export cannot go through a double's usual short form or the scaled units of the
// text report. Negative seconds are written as stored too.
TEST_F(CsvTest, ByteCountsAreTheStoredValuesExactly) {
  const uint64_t hidden = uint64_t{1} << 39;
  StoreRaw(97, 1, 5,
           {{{1, 1, 1, 0},
             Real6::FromParts(false, 139, uint64_t{9873} << 26),  // 1234.125
             Real6::FromParts(false, 182, hidden | 1),            // 2^53 + 2^14
             1,
             2},
            {{1, 1, 2, 0},
             Real6::FromParts(true, 128, hidden),  // -0.5
             Real6::FromInteger(int64_t{1} << 40),
             -3,
             2147483647}});
  Report({"--csv=out.csv", "-S-", "1/5/97", "1/5/97"});
  EXPECT_EQ(fs_.Read("out.csv"),
            std::string(kHeader) +
                "1997-01-05,1:1/1.0,1234.125,9007199254757376,1,2,,,,,,,,\r\n"
                "1997-01-05,1:1/2.0,-0.5,1099511627776,-3,2147483647,,,,,,,,\r\n");
}

// The seconds add up to 2 * 2147483647 = 4294967294, which a signed 32-bit sum could not hold. The
// system stored once, 1:1/2, keeps its own row.
TEST_F(CsvTest, ADayThatHoldsASystemTwiceGivesOneRowOfBoth) {
  // Written by no harvest, but the merge and the row must agree.
  StoreRaw(97, 1, 5,
           {{{1, 1, 1, 0}, Real6::FromInteger(100), Real6::FromInteger(1), 2147483647, 1},
            {{1, 1, 1, 0}, Real6::FromInteger(50), Real6::FromInteger(2), 2147483647, 1},
            {{1, 1, 2, 0}, Real6::FromInteger(7), Real6::FromInteger(7), 7, 7}});
  Report({"--csv=out.csv", "-S-", "1/5/97", "1/5/97"});
  EXPECT_EQ(fs_.Read("out.csv"), std::string(kHeader) +
                                     "1997-01-05,1:1/1.0,150,3,4294967294,2,,,,,,,,\r\n"
                                     "1997-01-05,1:1/2.0,7,7,7,7,,,,,,,,\r\n");
}

TEST_F(CsvTest, FourDigitYearsAcrossTheCentury) {
  // Two-digit years: 99 and 69 belong to the 1900s and 00 is 2000, so the January day must sort
  // after the December one although its number is smaller.
  StoreDay("12/31/99", {System("1:1/1", 1, 1, 1, 1)});
  StoreDay("1/1/00", {System("1:1/1", 2, 2, 2, 2)});
  StoreDay("1/1/69", {System("1:1/1", 3, 3, 3, 3)});
  Report({"--csv=out.csv", "-S-", "12/1/99", "1/31/00"});
  EXPECT_EQ(fs_.Read("out.csv"), std::string(kHeader) + "1999-12-31,1:1/1.0,1,1,1,1,,,,,,,,\r\n" +
                                     "2000-01-01,1:1/1.0,2,2,2,2,,,,,,,,\r\n");
  // The second run writes to the same name, and its single row replaces the two from before.
  Report({"--csv=out.csv", "-S-", "1/1/69", "1/1/69"});
  EXPECT_EQ(fs_.Read("out.csv"), std::string(kHeader) + "1969-01-01,1:1/1.0,3,3,3,3,,,,,,,,\r\n");
}

// Each row is dated by its own day, also where stored days that follow one
// another share the day of the month, or the month and day.
struct DatedRowsCase {
  const char* name;
  const char* first;
  const char* second;
  const char* start;
  const char* end;
  // The expected rows without the header, which the test puts in front.
  const char* rows;
  friend void PrintTo(const DatedRowsCase& c, std::ostream* os) { *os << c.name; }
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one CsvTest already has.
class CsvDatesTest : public CsvTest, public ::testing::WithParamInterface<DatedRowsCase> {};

TEST_P(CsvDatesTest, EachRowCarriesItsOwnDate) {
  const DatedRowsCase& c = GetParam();
  StoreDay(c.first, {System("1:1/1", 1, 1, 1, 1)});
  // Two systems on the second day show that the new date holds for every row of that day, not just
  // its first.
  StoreDay(c.second, {System("1:1/1", 2, 2, 2, 2), System("1:1/2", 3, 3, 3, 3)});
  Report({"--csv=out.csv", "-S-", c.start, c.end});
  EXPECT_EQ(fs_.Read("out.csv"), std::string(kHeader) + c.rows);
}

// The first case changes only the month and the second only the year. A date text kept from the
// previous row because the day, or the month and day, still matched would show up here as a
// repeated 1994-03-14.
INSTANTIATE_TEST_SUITE_P(Cases, CsvDatesTest,
                         ::testing::Values(DatedRowsCase{"SameDayOfAnotherMonth", "3/14/94",
                                                         "4/14/94", "3/1/94", "4/30/94",
                                                         "1994-03-14,1:1/1.0,1,1,1,1,,,,,,,,\r\n"
                                                         "1994-04-14,1:1/1.0,2,2,2,2,,,,,,,,\r\n"
                                                         "1994-04-14,1:1/2.0,3,3,3,3,,,,,,,,\r\n"},
                                           DatedRowsCase{"SameDayOfAnotherYear", "3/14/94",
                                                         "3/14/95", "3/1/94", "3/31/95",
                                                         "1994-03-14,1:1/1.0,1,1,1,1,,,,,,,,\r\n"
                                                         "1995-03-14,1:1/1.0,2,2,2,2,,,,,,,,\r\n"
                                                         "1995-03-14,1:1/2.0,3,3,3,3,,,,,,,,\r\n"}),
                         [](const ::testing::TestParamInfo<DatedRowsCase>& info) {
                           return info.param.name;
                         });

TEST_F(CsvTest, OnStandardOutputTheCsvComesBeforeTheTextReport) {
  StoreExample();
  Report({"--csv=-", "-R", "-S-", "1/31/97", "1/31/97"});
  const std::string csv =
      std::string(kHeader) + "1997-01-31,2:502/123.0,786432,1048576,35,725,,,,,,,,\r\n";
  const std::string& out = fs_.standard_output();
  EXPECT_EQ(out.substr(0, csv.size()), csv);
  // The title must start exactly where the CSV ends, so nothing stands between the two outputs and
  // they are not interleaved.
  EXPECT_EQ(out.find("Lumatrak - Reporting on 1/31/97 to 1/31/97\r\n"), csv.size()) << out;
}

// The old file is far longer than the new content, so any part of it left behind would show. The
// file keeps the upper case name it had, and Exists, which tells the cases apart, finds no second
// file.
TEST_F(CsvTest, AnExistingFileInAnotherCaseIsReplacedWhole) {
  StoreExample();
  fs_.WriteFile("OUT.CSV", std::string(100000, 'x'));
  Report({"--csv=out.csv", "-S-", "1/31/97", "1/31/97"});
  EXPECT_EQ(fs_.Read("OUT.CSV"),
            std::string(kHeader) + "1997-01-31,2:502/123.0,786432,1048576,35,725,,,,,,,,\r\n");
  EXPECT_FALSE(fs_.Exists("out.csv"));
  for (const std::string& name : fs_.Names()) {
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace lumatrak
