// The figures of binkd's sessions per system and day, as the harvest stores
// them beside the traffic: from the logs of two real test nodes, and small
// logs of interleaved sessions, a session across midnight, late lines and
// sessions that name no system.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harvest/binkd/binkd_fixture.h"

namespace lumatrak::testing {
namespace {

using Strings = std::vector<std::string>;

class BinkdLinksTest : public BinkdHarvestTest {
 protected:
  // Harvests one of the captured logs, last changed on the day it was made.
  void HarvestCaptured(const std::string& name) {
    std::ifstream in(std::string(BINKD_SESSION_LOGS) + "/" + name, std::ios::binary);
    ASSERT_TRUE(in.good()) << name;
    std::stringstream text;
    text << in.rdbuf();
    WriteBinkdText("binkd", text.str(), {2026, 12, 18});
    clock_.Set({2026, 12, 19});
    settings_.logFile = "binkd";
    Harvest();
  }
};

// A calls B: files both ways; a wrong password; a port where nothing
// listens (and B on the same run, OK); a call nobody answers; a call
// killed in the middle of a file, then the call that resumes it.
TEST_F(BinkdLinksTest, TheCallersLogOfTheTestNodes) {
  for (const char* name : {"a-level4.log", "a-level6.log"}) {
    SCOPED_TRACE(name);
    HarvestCaptured(name);
    EXPECT_EQ(DayRecords(26, 12, 18),
              (Strings{"2:5020/2.0 S 1582345b 3s R 7222b 2s", "2:5020/3.0 S 0b 0s R 0b 0s",
                       "2:5020/4.0 S 0b 0s R 0b 0s"}));
    // The killed call books nothing of itself; its file, resumed, counts
    // once, with the call that completed it.
    EXPECT_EQ(DayFigures(26, 12, 18),
              (Strings{"2:5020/2.0 contacts 4 in 0/0 out 3/1 unanswered 0 files 3/2 online 0 "
                       "failed 0/0/1/0",
                       "2:5020/3.0 contacts 0 in 0/0 out 0/0 unanswered 1 files 0/0 online 0 "
                       "failed 0/0/0/0",
                       "2:5020/4.0 contacts 1 in 0/0 out 0/1 unanswered 0 files 0/0 online 3 "
                       "failed 0/1/0/0"}));
    fs_ = MemoryFileSystem();
  }
}

TEST_F(BinkdLinksTest, TheAnswerersLogOfTheTestNodes) {
  const struct {
    const char* name;
    const char* figures;
  } logs[] = {
      // The caller killed in the middle of a file: failed, for no reason
      // binkd names; the session ran for a second or two.
      {"b-level4.log",
       "2:5020/1.0 contacts 5 in 3/2 out 0/0 unanswered 0 files 2/3 online 1 failed 0/0/1/1"},
      {"b-level6.log",
       "2:5020/1.0 contacts 5 in 3/2 out 0/0 unanswered 0 files 2/3 online 2 failed 0/0/1/1"},
  };
  for (const auto& log : logs) {
    SCOPED_TRACE(log.name);
    HarvestCaptured(log.name);
    EXPECT_EQ(DayRecords(26, 12, 18), Strings{"2:5020/1.0 S 7222b 2s R 1582345b 3s"});
    EXPECT_EQ(DayFigures(26, 12, 18), Strings{log.figures});
    fs_ = MemoryFileSystem();
  }
}

TEST_F(BinkdLinksTest, SessionsAreBookedOnTheDayTheirDoneLineIsBookedOn) {
  clock_.Set({2024, 12, 20});
  settings_.logFile = "binkd";
  WriteBinkd(
      "binkd",
      {// Two sessions interleave; the one that began first ends last.
       B("16 Dec", "10:00:00", "incoming session with 10.0.0.1", 11),
       B("16 Dec", "10:00:01", "call to 2:5020/2@fidonet", 12),
       B("16 Dec", "10:00:02", "addr: 2:5020/1@fidonet", 11),
       B("16 Dec", "10:00:03", "outgoing session with 10.0.0.2:24554", 12),
       B("16 Dec", "10:00:04", "addr: 2:5020/2@fidonet", 12),
       B("16 Dec", "10:00:05", Rcvd(10, 1, "2:5020/1@fidonet"), 11),
       B("16 Dec", "10:00:06", Sent(20, 1, "2:5020/2@fidonet"), 12),
       B("16 Dec", "10:00:07", "timeout!", 11, '?'),
       B("16 Dec", "10:00:08", "done (to 2:5020/2@fidonet, OK, S/R: 1/0 (20/0 bytes))", 12),
       B("16 Dec", "10:00:09", "done (from 2:5020/1@fidonet, failed, S/R: 0/1 (0/10 bytes))", 11),
       // A session that never learned who called, and a call whose address
       // does not read: no system to book them on.
       B("16 Dec", "11:00:00", "incoming session with 10.0.0.1", 13),
       B("16 Dec", "11:00:01", "done (?, failed, S/R: 0/0 (0/0 bytes))", 13),
       B("16 Dec", "11:00:02", "connection to somewhere failed: Connection refused", 14, '?'),
       // The first address that reads names the session, whatever follows.
       B("16 Dec", "12:00:00", "incoming session with 10.0.0.3", 17),
       B("16 Dec", "12:00:01", "addr: 2:bogus@fidonet", 17),
       B("16 Dec", "12:00:02", "addr: 2:5020/3@fidonet", 17),
       B("16 Dec", "12:00:03", "addr: 2:5020/4@fidonet", 17),
       B("16 Dec", "12:00:04", "done (?, OK, S/R: 0/0 (0/0 bytes))", 17),
       // Across midnight: booked on the day of its end, with all its time.
       B("16 Dec", "23:59:50", "call to 2:5020/2@fidonet", 15),
       B("16 Dec", "23:59:51", "outgoing session with 10.0.0.2:24554", 15),
       B("17 Dec", "00:00:10", "done (to 2:5020/2@fidonet, OK, S/R: 0/0 (0/0 bytes))", 15),
       // A late line of the day before, after the new day began, is booked
       // on the new day as its transfers are.
       B("17 Dec", "00:00:11", "incoming session with 10.0.0.1", 16),
       B("16 Dec", "23:59:59", "done (from 2:5020/1@fidonet, OK, S/R: 0/0 (0/0 bytes))", 16),
       B("18 Dec", "10:00:00", "x")},
      {2024, 12, 18});
  Harvest();
  EXPECT_EQ(DayFigures(24, 12, 16),
            (Strings{"2:5020/1.0 contacts 1 in 0/1 out 0/0 unanswered 0 files 0/1 online 9 "
                     "failed 0/1/0/0",
                     "2:5020/2.0 contacts 1 in 0/0 out 1/0 unanswered 0 files 1/0 online 7 "
                     "failed 0/0/0/0",
                     "2:5020/3.0 contacts 1 in 1/0 out 0/0 unanswered 0 files 0/0 online 4 "
                     "failed 0/0/0/0"}));
  // The late done line's clock stood before its first line: no time.
  EXPECT_EQ(DayFigures(24, 12, 17),
            (Strings{"2:5020/1.0 contacts 1 in 1/0 out 0/0 unanswered 0 files 0/0 online 0 "
                     "failed 0/0/0/0",
                     "2:5020/2.0 contacts 1 in 0/0 out 1/0 unanswered 0 files 0/0 online 20 "
                     "failed 0/0/0/0"}));
}

// A day stored already is not read again: a session that began on it and
// ends on a new day is booked there, counted from the first line read.
TEST_F(BinkdLinksTest, ASessionFromAStoredDayIsBookedOnceOnTheNewDay) {
  settings_.logFile = "binkd";
  const std::string day16 =
      Text({B("16 Dec", "10:00:00", Rcvd(10, 1, "2:5020/1@fidonet"), 11),
            B("16 Dec", "23:59:50", "call to 2:5020/2@fidonet", 15),
            B("16 Dec", "23:59:51", "outgoing session with 10.0.0.2:24554", 15),
            B("16 Dec", "23:59:52", "addr: 2:5020/2@fidonet", 15)});
  WriteBinkdText("binkd", day16, {2024, 12, 16});
  clock_.Set({2024, 12, 17});
  Harvest();
  WriteBinkdText("binkd",
                 day16 + Text({B("17 Dec", "00:00:10",
                                 "done (to 2:5020/2@fidonet, OK, S/R: 0/0 (0/0 bytes))", 15),
                               B("18 Dec", "10:00:00", "x")}),
                 {2024, 12, 18});
  clock_.Set({2024, 12, 18});
  Harvest();
  EXPECT_EQ(DayFigures(24, 12, 16), (Strings{"2:5020/1.0 contacts 0 in 0/0 out 0/0 unanswered 0 "
                                             "files 0/1 online 0 failed 0/0/0/0"}));
  EXPECT_EQ(DayFigures(24, 12, 17), (Strings{"2:5020/2.0 contacts 1 in 0/0 out 1/0 unanswered 0 "
                                             "files 0/0 online 0 failed 0/0/0/0"}));
}

}  // namespace
}  // namespace lumatrak::testing
