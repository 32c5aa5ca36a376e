// A session of the classic log that runs across midnight: the new day's
// transfers and requests before its first address line are booked on the
// system the log selected last, whoever harvests the day before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harvest/harvest_fixture.h"

namespace lumatrak::testing {
namespace {

using Strings = std::vector<std::string>;

class SessionAcrossMidnightTest : public HarvestTest {
 protected:
  static std::string At(std::string_view date, std::string_view time, std::string_view text) {
    std::string line(date);
    line.append(" ").append(time).append("  ").append(text);
    return line;
  }
};

// The example of a session begun at 23:59: 200 bytes received after midnight.
TEST_F(SessionAcrossMidnightTest, TransfersAfterMidnightBookOnTheSessionsSystem) {
  WriteLog({At("03/14/94", "23:59", "1:1/1 connected"),
            At("03/14/94", "23:59", "TX -S: 100b, 00:05, x"),
            At("03/15/94", "00:01", "RX -R: 200b, 00:05, x")});
  Harvest();
  EXPECT_EQ(DayRecords(94, 3, 14), Strings{"1:1/1.0 S 100b 5s R 0b 0s"});
  EXPECT_EQ(DayRecords(94, 3, 15), Strings{"1:1/1.0 S 0b 0s R 200b 5s"});
}

// The carried system joins the day where its address comes again later,
// and other systems keep their own lines.
TEST_F(SessionAcrossMidnightTest, TheCarriedSystemIsOneOfTheDaysSystems) {
  WriteLog(
      {At("03/14/94", "23:59", "2:2/2 connected"), At("03/15/94", "00:01", "TX -S: 3b, 00:01,"),
       At("03/15/94", "00:02", "1:1/1 connected"), At("03/15/94", "00:02", "TX -S: 5b, 00:01,"),
       At("03/15/94", "09:00", "2:2/2 connected"), At("03/15/94", "09:00", "TX -S: 7b, 00:01,")});
  Harvest();
  EXPECT_EQ(DayRecords(94, 3, 15),
            (Strings{"1:1/1.0 S 5b 1s R 0b 0s", "2:2/2.0 S 10b 2s R 0b 0s"}));
}

// A day stored by an earlier run still names the system: the nightly run
// harvests one day after the day before was stored.
TEST_F(SessionAcrossMidnightTest, TheDayBeforeMayBeStoredAlready) {
  std::vector<std::string> lines;
  // Enough lines that the stored day is passed over in bulk.
  for (int i = 0; i < 3000; ++i) {
    lines.push_back(At("03/14/94", "12:00", "3:3/" + std::to_string(i % 50) + " connected"));
    lines.push_back(At("03/14/94", "12:00", "TX -S: 1b, 00:01,"));
  }
  lines.push_back(At("03/14/94", "23:59", "1:1/1 connected"));
  lines.push_back(At("03/14/94", "23:59", "Sending MAIL.PKT"));
  lines.push_back(At("03/15/94", "00:01", "RX -R: 200b, 00:05, x"));
  std::string log;
  for (const std::string& line : lines) log += line + "\r\n";
  fs_.WriteFile("MQ.LOG", log);
  clock_.Set({1994, 3, 15});
  Harvest();
  ASSERT_EQ(DayRecords(94, 3, 14).size(), 51u);
  clock_.Set({1994, 3, 16});
  Harvest();
  EXPECT_EQ(DayRecords(94, 3, 15), Strings{"1:1/1.0 S 0b 0s R 200b 5s"});
}

// A request made after midnight, before any address line, names the
// session's system; the carried system enters the day's list.
TEST_F(SessionAcrossMidnightTest, ARequestAfterMidnightNamesTheSessionsSystem) {
  WriteLog({At("03/14/94", "23:59", "1:234/56 connected"),
            At("03/15/94", "00:01", "File(s) requested: NODELIST"),
            At("03/15/94", "00:01", "Sending NODELIST (123b)")});
  Harvest();
  EXPECT_EQ(DayRecords(94, 3, 15), Strings{"1:234/56.0 S 0b 0s R 0b 0s"});
  EXPECT_EQ(Requests(), "1:234/56.0 requested NODELIST(123b) on 3/15/94\r\n");
}

// A day whose lines all follow an address line of its own is stored as it
// always was; a line that does not read as a transfer adds no system.
TEST_F(SessionAcrossMidnightTest, ADayWithoutSuchLinesIsStoredAsBefore) {
  WriteLog({At("03/14/94", "23:59", "1:1/1 connected"), At("03/15/94", "00:01", "TX -S: 1.5b, x"),
            At("03/15/94", "00:02", "2:2/2 connected"),
            At("03/15/94", "00:02", "TX -S: 5b, 00:01,")});
  Harvest();
  EXPECT_EQ(DayRecords(94, 3, 15), Strings{"2:2/2.0 S 5b 1s R 0b 0s"});
}

}  // namespace
}  // namespace lumatrak::testing
