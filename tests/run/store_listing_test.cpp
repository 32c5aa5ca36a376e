/*
 * Checks the listing of stored days, first the lines for one year and then the list of a whole
 * store. YearListingLines gets its days directly, without any files, so gaps and leap years can be
 * tried as plain tables. ListStore reads a MemoryFileSystem, where stored years stand beside index
 * files that cannot be used, and has to give a line for each year.
 */
#include "run/store_listing.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/memory_file_system.h"
#include "store/statistics_store.h"

namespace lumatrak {
namespace {

struct ListingCase {
  const char* name;
  int year;
  // In ascending order in each case; the first and last pair give the span in which missing days
  // are counted.
  std::vector<std::pair<int, int>> stored;  // month, day
  std::vector<std::string> lines;
};

class YearListingTest : public ::testing::TestWithParam<ListingCase> {};

TEST_P(YearListingTest, ShowsDaysAndGaps) {
  std::vector<DateTriple> stored;
  for (const auto& [month, day] : GetParam().stored) {
    // The casts are needed because braces do not allow an int variable to narrow to uint16_t.
    stored.push_back({static_cast<uint16_t>(month), static_cast<uint16_t>(day),
                      static_cast<uint16_t>(GetParam().year)});
  }
  EXPECT_EQ(YearListingLines(GetParam().year, stored), GetParam().lines);
}

// Missing days are the calendar days from first to last less the stored ones: March 4 to 10 is 7
// days, less 3 gives 4. In 2005, 365 - 8 = 357 are missing in 7 gaps, six of one day and one from
// January 14 to December 30; the list is then cut to three.
INSTANTIATE_TEST_SUITE_P(
    Cases, YearListingTest,
    ::testing::Values(
        ListingCase{"NoDay", 94, {}, {"1994: no day stored"}},
        ListingCase{"OneDay", 94, {{3, 14}}, {"1994: 1 day stored, 1994-03-14"}},
        ListingCase{"Consecutive",
                    94,
                    {{3, 14}, {3, 15}, {3, 16}},
                    {"1994: 3 days stored, 1994-03-14 to 1994-03-16, none missing"}},
        ListingCase{"GapsAsRanges",
                    94,
                    {{3, 4}, {3, 8}, {3, 10}},
                    {"1994: 3 days stored, 1994-03-04 to 1994-03-10, 4 days missing",
                     "  missing: 1994-03-05..1994-03-07, 1994-03-09"}},
        // Only days the calendar has go missing: 2/29 in a leap year alone.
        ListingCase{"GapOverMonthEnd",
                    94,
                    {{2, 27}, {3, 2}},
                    {"1994: 2 days stored, 1994-02-27 to 1994-03-02, 2 days missing",
                     "  missing: 1994-02-28..1994-03-01"}},
        ListingCase{"GapOverLeapDay",
                    96,
                    {{2, 27}, {3, 2}},
                    {"1996: 2 days stored, 1996-02-27 to 1996-03-02, 3 days missing",
                     "  missing: 1996-02-28..1996-03-01"}},
        ListingCase{"DayNoCalendarHasCountsAsStored",
                    94,
                    {{2, 28}, {2, 30}, {3, 1}},
                    {"1994: 3 days stored, 1994-02-28 to 1994-03-01, none missing"}},
        ListingCase{"ManyGapsShowTheFirstFew",
                    5,
                    {{1, 1}, {1, 3}, {1, 5}, {1, 7}, {1, 9}, {1, 11}, {1, 13}, {12, 31}},
                    {"2005: 8 days stored, 2005-01-01 to 2005-12-31, 357 days missing",
                     "  missing: 7 gaps, the first 3: 2005-01-02, 2005-01-04, 2005-01-06"}},
        ListingCase{"YearBeforeTwoThousand", 69, {{1, 1}}, {"1969: 1 day stored, 1969-01-01"}}),
    [](const ::testing::TestParamInfo<ListingCase>& info) { return info.param.name; });

// Stores a day with one system and no traffic, which is enough for the day to be listed. The index
// is loaded before the flush and saved after it, as ListStore reads the days from there.
void StoreDay(MemoryFileSystem& fs, const DateTriple& date) {
  StatisticsStore store(fs);
  store.LoadYearIndex(date.year);
  SystemList list;
  list.FindOrInsertSystem({1, 2, 3, 0});
  store.FlushDay(list, date);
  store.SaveYearIndex(date.year);
}

// Years in calendar order, 2005 after 1994; a year whose index cannot be
// read says so instead of stopping the list.
TEST(ListStoreTest, ListsEveryYearInCalendarOrder) {
  MemoryFileSystem fs;
  // 2005 is stored first, so neither the order of storing nor that of the two-digit numbers, 5
  // before 94, gives the expected list.
  StoreDay(fs, {1, 2, 5});
  StoreDay(fs, {3, 14, 94});
  fs.WriteFile("LMTRK95.IDX", "short");
  // Both spellings have the full 2976 bytes, so it is the doubled name and not the length that
  // gets this year its message.
  fs.WriteFile("LMTRK96.IDX", std::string(2976, '\0'));
  fs.WriteFile("lmtrk96.idx", std::string(2976, '\0'));
  // A data file alone puts its year in the list, but days come from the index, so none is stored.
  fs.WriteFile("LMTRK97.Dat", std::string(27, '\1'));
  std::ostringstream out;
  ListStore(fs, out);
  EXPECT_EQ(out.str(),
            "1994: 1 day stored, 1994-03-14\n"
            "1995: LMTRK95.IDX is 5 bytes long, not 2976: see --check\n"
            "1996: LMTRK96.IDX and lmtrk96.idx are one index in two spellings: see --check\n"
            "1997: no day stored\n"
            "2005: 1 day stored, 2005-01-02\n");
}

// With no files at all, one sentence takes the place of an empty list.
TEST(ListStoreTest, EmptyDirectory) {
  MemoryFileSystem fs;
  std::ostringstream out;
  ListStore(fs, out);
  EXPECT_EQ(out.str(), "No statistics files here: no day stored.\n");
}

}  // namespace
}  // namespace lumatrak
