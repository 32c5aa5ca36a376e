#include "harvest/harvest_fixture.h"

namespace lumatrak::testing {
namespace {

// File requests as the scan meets them: only harvested lines count.
TEST_F(HarvestTest, RequestWaitsAcrossLinesThatAreNotHarvested) {
  WriteLog({L("03/07/94", "1:234/56 connected"), L("03/07/94", "File(s) requested: ABC"),
            "  -- undated --", L("06/01/24", "today: ABC (999b)"),
            L("03/07/94", "xx ABC (123b) and more")});
  Harvest();
  EXPECT_EQ(Requests(), "1:234/56.0 requested ABC(123b) on 3/7/94\r\n");
}

// The follow-up is the first line of a new day: the session goes on across
// midnight, and the entry names its system on the new day.
TEST_F(HarvestTest, RequestPendingAtTheEndOfADayIsFollowedUpOnTheNext) {
  WriteLog({L("03/07/94", "1:234/56 connected"), L("03/07/94", "File(s) requested: ABC"),
            L("03/08/94", "2:2/2 sends ABC (5b)"), L("03/08/94", "ABC (6b)")});
  Harvest();
  EXPECT_EQ(Requests(), "1:234/56.0 requested ABC(5b) on 3/8/94\r\n");
}

// A day stored by an earlier run comes between: the request is not followed
// up by a later day, or a rerun would make entries the first run did not.
TEST_F(HarvestTest, RequestPendingBeforeAStoredDayIsDropped) {
  WriteLog({L("03/08/94", "2:2/2 connected"), L("03/08/94", "TX -S: 5b, 00:01,")});
  Harvest();
  WriteLog({L("03/07/94", "1:234/56 connected"), L("03/07/94", "File(s) requested: ABC"),
            L("03/08/94", "2:2/2 connected"), L("03/08/94", "TX -S: 5b, 00:01,"),
            L("03/09/94", "Sending ABC (5b)")});
  Harvest();
  EXPECT_FALSE(fs_.Exists("FREQ.LST"));
  EXPECT_EQ(StoredEntry(94, 3, 9), (IndexEntry{0, 0}));
}

TEST_F(HarvestTest, RequestOnTheLastHarvestedLineIsDropped) {
  WriteLog({L("03/07/94", "1:234/56 connected"), L("03/07/94", "File(s) requested: ABC"),
            L("06/01/24", "ABC (5b)")});
  Harvest();
  EXPECT_FALSE(fs_.Exists("FREQ.LST"));
  EXPECT_EQ(StoredEntry(94, 3, 7), (IndexEntry{1, 1}));
}

TEST_F(HarvestTest, RequestLogNamedInTheSettings) {
  const std::string log[] = {L("03/07/94", "1:234/56 connected"),
                             L("03/07/94", "File(s) requested: ABC"), L("03/07/94", "ABC (5b)")};
  settings_.fileRequestLog = "NONE";
  WriteLog({log[0], log[1], log[2]});
  Harvest();
  EXPECT_FALSE(fs_.Exists("NONE"));
  EXPECT_FALSE(fs_.Exists("FREQ.LST"));

  MemoryFileSystem fs;
  fs.WriteFile("MQ.LOG", log[0] + "\r\n" + log[1] + "\r\n" + log[2] + "\r\n");
  settings_.fileRequestLog = "";
  Platform platform{fs, console_, clock_};
  HarvestLog(platform, settings_);
  EXPECT_EQ(fs.standard_output(), "1:234/56.0 requested ABC(5b) on 3/7/94\r\n");
}

TEST_F(HarvestTest, RequestsAreAppendedRunAfterRun) {
  fs_.WriteFile("FREQ.LST", "older entry\r\n\x1A");
  WriteLog({L("03/07/94", "1:234/56 connected"), L("03/07/94", "File(s) requested: A"),
            L("03/07/94", "A (1b)"), L("03/07/94", "File(s) requested: B"),
            L("03/07/94", "B (2b)")});
  Harvest();
  EXPECT_EQ(Requests(),
            "older entry\r\n"
            "1:234/56.0 requested A(1b) on 3/7/94\r\n"
            "1:234/56.0 requested B(2b) on 3/7/94\r\n");
}

}  // namespace
}  // namespace lumatrak::testing
