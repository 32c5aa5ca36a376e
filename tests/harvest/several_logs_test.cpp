// Several logs named with --log: the order they are read in, and the
// directories their patterns list.
#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "harvest/harvest_fixture.h"
#include "platform/fatal_io_error.h"
#include "platform/fault_injection.h"

namespace lumatrak::testing {
namespace {

using Strings = std::vector<std::string>;

// Two classic logs of a rotation, the day they share split between them:
// the newer starts in the clock's year, the older the year before.
struct RotationCase {
  const char* name;
  CalendarDate today;
  const char* olderStart;
  const char* sharedDay;
  const char* newerEnd;
  friend void PrintTo(const RotationCase& c, std::ostream* os) { *os << c.name; }
};

class SeveralClassicLogsTest : public HarvestTest,
                               public ::testing::WithParamInterface<RotationCase> {
 protected:
  static std::string Text(const Strings& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
  }
};

// Named newer first, and first by name too: only their first dated lines
// put them in order.
TEST_P(SeveralClassicLogsTest, OldestIsReadFirstAndTheSharedDayIsStoredWhole) {
  const RotationCase& c = GetParam();
  clock_.Set(c.today);
  fs_.WriteFile("a.log", Text({L(c.sharedDay, "1:1/1 connected"),
                               L(c.sharedDay, "RX -R: 700b, 00:07"), L(c.newerEnd, "x")}));
  fs_.WriteFile("b.log",
                Text({L(c.olderStart, "1:1/2 connected"), L(c.olderStart, "TX -S: 100b, 00:01"),
                      L(c.sharedDay, "1:1/1 connected"), L(c.sharedDay, "TX -S: 500b, 00:03")}));
  settings_.extra.logs = {"a.log", "b.log"};
  Harvest();
  const DateTriple older = ParseDate(c.olderStart);
  const DateTriple shared = ParseDate(c.sharedDay);
  EXPECT_EQ(DayRecords(older.year, older.month, older.day), Strings{"1:1/2.0 S 100b 1s R 0b 0s"});
  EXPECT_EQ(DayRecords(shared.year, shared.month, shared.day),
            Strings{"1:1/1.0 S 500b 3s R 700b 7s"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SeveralClassicLogsTest,
    ::testing::Values(RotationCase{"AcrossAYear", {2024, 6, 1}, "12/30/23", "01/02/24", "01/03/24"},
                      RotationCase{
                          "AcrossTheCentury", {2000, 6, 1}, "12/30/99", "01/02/00", "01/03/00"}),
    [](const ::testing::TestParamInfo<RotationCase>& info) { return info.param.name; });

// A pattern's directory that cannot be listed stops the run: its logs would
// be rotated away unharvested. Only a directory that is not there means no
// logs.
struct ListingCase {
  const char* name;
  const char* pattern;
  int error;     // the listing's failure, injected; 0 for none
  int stopWith;  // the run's error number; 0 when it goes on without logs
  const char* named;
  friend void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.name; }
};

class LogPatternListingTest : public HarvestTest,
                              public ::testing::WithParamInterface<ListingCase> {};

TEST_P(LogPatternListingTest, OnlyAMissingDirectoryMeansNoLogs) {
  const ListingCase& c = GetParam();
  fs_.AddDirectory("logs");
  fs_.WriteFile("logs/a.log", "03/14/94 10:00  1:1/1 connected\r\n03/15/94 10:00  x\r\n");
  fs_.WriteFile("b.log", "03/14/94 10:00  1:1/1 connected\r\n03/15/94 10:00  x\r\n");
  settings_.extra.logs = {c.pattern};
  FaultInjectingFileSystem fs(fs_);
  // Listing the pattern's directory is the harvest's first opening.
  if (c.error != 0) fs.Arm({FileOp::kOpen, 1, c.error});
  Platform platform{fs, console_, clock_};
  const std::set<std::string> before = fs_.Names();
  if (c.stopWith == 0) {
    HarvestLog(platform, settings_);
    EXPECT_EQ(fs_.Names(), before);
    return;
  }
  try {
    HarvestLog(platform, settings_);
    FAIL() << "no error";
  } catch (const FatalIoError& e) {
    EXPECT_EQ(e.number(), c.stopWith);
    EXPECT_EQ(e.file(), c.named);
    EXPECT_NE(std::string(e.what()).find("cannot list"), std::string::npos) << e.what();
  }
  EXPECT_EQ(fs_.Names(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogPatternListingTest,
    ::testing::Values(ListingCase{"Missing", "nowhere/*.log", 0, 0, ""},
                      ListingCase{"MissingAsListed", "logs/*.log", ENOENT, 0, ""},
                      ListingCase{"NotADirectory", "b.log/*.log", ENOTDIR, 0, ""},
                      ListingCase{"NoPermission", "logs/*.log", EACCES, EACCES, "logs"},
                      ListingCase{"ReadError", "logs/*.log", EIO, EIO, "logs"},
                      ListingCase{"CurrentDirectory", "*.log", EACCES, EACCES,
                                  "current directory"}),
    [](const ::testing::TestParamInfo<ListingCase>& info) { return info.param.name; });

}  // namespace
}  // namespace lumatrak::testing
