// Logs at the edges of a node's daily life, through the real binary: a log
// cut short by logrotate while it is read, a rotation at midnight, a
// damaged compressed log among good ones, a clock stepped back. Nothing
// may be stored partial, on the wrong day or in the wrong year.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "e2e/e2e.h"
#include "e2e/store_check.h"
#include "platform/fatal_io_error.h"
#include "support/gzip.h"

namespace lumatrak::testing {
namespace {

class LogEdgesTest : public E2eTest {
 protected:
  RunResult Lumatrak(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    RunOptions options;
    options.env = std::move(env);
    options.env["LUMATRAK_TODAY"] = "2025-06-01";
    args.insert(args.begin(), "-S-");
    return Run(args, options);
  }

  void SetDate(const std::string& name, int year, int month, int day) {
    SetFileDate(Path(name), year, month, day);
  }

  // The stored traffic of a range as CSV rows, by date: "1:1/1.0,100,0,1,0"
  // (the link figures that follow are left out).
  std::map<std::string, std::vector<std::string>> Stored(const std::string& from,
                                                         const std::string& to) {
    const RunResult run = Lumatrak({"-LNO.LOG", "-FNONE", "--csv=-", from, to});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::map<std::string, std::vector<std::string>> days;
    std::istringstream rows(run.out);
    std::string row;
    std::getline(rows, row);  // the header
    while (std::getline(rows, row)) {
      if (!row.empty() && row.back() == '\r') row.pop_back();
      const size_t comma = row.find(',');
      size_t end = comma;
      for (int field = 0; field < 5 && end != std::string::npos; ++field)
        end = row.find(',', end + 1);
      days[row.substr(0, comma)].push_back(row.substr(comma + 1, end - comma - 1));
    }
    return days;
  }

  // "+ 16 Dec 18:18:56 [100] rcvd: f.pkt (bytes, bytes CPS, 2:5020/1@fidonet)"
  static std::string Rcvd(const std::string& day, const std::string& time, int64_t bytes) {
    const std::string size = std::to_string(bytes);
    return "+ " + day + " " + time + " [100] rcvd: f.pkt (" + size + ", " + size +
           ".00 CPS, 2:5020/1@fidonet)\n";
  }
};

// A classic log of 60 days, 1,000 systems a day, each sending 100 bytes.
std::string SixtyDays() {
  std::string log;
  for (int d = 0; d < 60; ++d) {
    char date[16];
    std::snprintf(date, sizeof date, "%02d/%02d/94", d < 31 ? 1 : 2, d < 31 ? d + 1 : d - 30);
    for (int n = 1; n <= 1000; ++n) {
      log += std::string(date) + " 10:00  1:1/" + std::to_string(n) + " connected\r\n";
      log += std::string(date) + " 10:00  TX -S: 100b, 00:01, x\r\n";
    }
  }
  return log;
}

// logrotate's copytruncate during a harvest: the log ends early, and the
// day then open must not be stored as if whole, nor anything after it.
TEST_F(LogEdgesTest, ClassicLogCutWhileReadStoresNoPartialDay) {
  const std::string log = SixtyDays();
  Write("MQ.LOG", log);
  // Only the log's reads are counted: the store reads its files on another
  // thread, and one of those must not take the third place.
  const RunResult cut = Lumatrak({}, {{"LUMATRAK_FAULT", "read:3:cut:MQ.LOG"}});
  EXPECT_EQ(cut.exit_code, kExitLogChanged) << cut.err;
  EXPECT_NE(cut.err.find("MQ.LOG"), std::string::npos) << cut.err;
  EXPECT_NE(cut.err.find("cut short"), std::string::npos) << cut.err;
  ExpectStoreWhole(dir_.path());
  const auto days = Stored("1/1/94", "3/31/94");
  // The days before the cut are stored whole, the open day not at all.
  ASSERT_GT(days.size(), 0u);
  EXPECT_LT(days.size(), 60u);
  for (const auto& [date, rows] : days) EXPECT_EQ(rows.size(), 1000u) << date;
  EXPECT_EQ(days.begin()->first, "1994-01-01");

  // The rotated copy is read in full by the next run: every day is whole.
  Write("MQ.LOG", log);
  const RunResult rerun = Lumatrak({});
  EXPECT_EQ(rerun.exit_code, 0) << rerun.err;
  const auto all = Stored("1/1/94", "3/31/94");
  EXPECT_EQ(all.size(), 60u);
  for (const auto& [date, rows] : all) EXPECT_EQ(rows.size(), 1000u) << date;
}

// binkd writes a late line of Jan 6 at the head of the log rotated in at
// midnight: Jan 7 is stored whole, from both logs, the late line with it.
TEST_F(LogEdgesTest, BinkdRotationAtMidnightStoresTheDayWhole) {
  Write("binkd.1", Rcvd("06 Jan", "12:00:00", 1000) + Rcvd("07 Jan", "00:00:10", 2000));
  Write("binkd", Rcvd("06 Jan", "23:59:59", 4000) + Rcvd("07 Jan", "10:00:00", 8000) +
                     Rcvd("07 Jan", "11:00:00", 16000) + Rcvd("08 Jan", "10:00:00", 32000));
  SetDate("binkd.1", 2025, 1, 7);
  SetDate("binkd", 2025, 1, 8);
  const RunResult run = Lumatrak({"--log=binkd*"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto days = Stored("1/1/25", "1/31/25");
  ASSERT_EQ(days.size(), 3u);
  EXPECT_EQ(days.at("2025-01-06"), std::vector<std::string>{"2:5020/1.0,0,1000,0,1"});
  EXPECT_EQ(days.at("2025-01-07"), std::vector<std::string>{"2:5020/1.0,0,30000,0,4"});
  EXPECT_EQ(days.at("2025-01-08"), std::vector<std::string>{"2:5020/1.0,0,32000,0,1"});
}

// A week's rotations with the middle log damaged: the others are harvested,
// but not the days the damaged log may share with them.
TEST_F(LogEdgesTest, DamagedCompressedLogStopsOnlyItself) {
  const std::string middle = Gzip(Rcvd("14 Jan", "06:00:00", 2) + Rcvd("17 Jan", "10:00:00", 4) +
                                  Rcvd("21 Jan", "06:00:00", 8));
  Write("binkd.2.gz", Gzip(Rcvd("06 Jan", "10:00:00", 100) + Rcvd("10 Jan", "10:00:00", 200) +
                           Rcvd("14 Jan", "05:00:00", 400)));
  Write("binkd.1.gz", middle.substr(0, middle.size() / 2));
  Write("binkd", Rcvd("21 Jan", "06:30:00", 1000) + Rcvd("25 Jan", "10:00:00", 2000));
  SetDate("binkd.2.gz", 2025, 1, 14);
  SetDate("binkd.1.gz", 2025, 1, 21);
  SetDate("binkd", 2025, 1, 26);
  const RunResult run = Lumatrak({"--log=binkd*"});
  EXPECT_EQ(run.exit_code, kExitDamagedCompressedLog) << run.err;
  EXPECT_NE(run.err.find("binkd.1.gz"), std::string::npos) << run.err;
  const auto days = Stored("1/1/25", "1/31/25");
  std::set<std::string> dates;
  for (const auto& [date, rows] : days) dates.insert(date);
  // Jan 14 and Jan 21 are split with the damaged log.
  EXPECT_EQ(dates, (std::set<std::string>{"2025-01-06", "2025-01-10", "2025-01-25"}));

  // The log mended: the days left out are stored, the others not again.
  Write("binkd.1.gz", middle);
  SetDate("binkd.1.gz", 2025, 1, 21);
  const RunResult mended = Lumatrak({"--log=binkd*"});
  EXPECT_EQ(mended.exit_code, 0) << mended.err;
  const auto all = Stored("1/1/25", "1/31/25");
  EXPECT_EQ(all.at("2025-01-14"), std::vector<std::string>{"2:5020/1.0,0,402,0,2"});
  EXPECT_EQ(all.at("2025-01-17"), std::vector<std::string>{"2:5020/1.0,0,4,0,1"});
  EXPECT_EQ(all.at("2025-01-21"), std::vector<std::string>{"2:5020/1.0,0,1008,0,2"});
  EXPECT_EQ(all.at("2025-01-06"), std::vector<std::string>{"2:5020/1.0,0,100,0,1"});
}

// A classic compressed log damaged half-way stores nothing of itself, and
// the plain log after it is still harvested.
TEST_F(LogEdgesTest, DamagedClassicCompressedLogStoresNothingOfItself) {
  const std::string old = Gzip(
      "03/14/94 10:00  1:1/1 connected\r\n03/14/94 10:00  TX -S: 1000b, 00:10, x\r\n"
      "03/15/94 10:00  1:1/1 connected\r\n03/15/94 10:00  TX -S: 2000b, 00:10, x\r\n");
  Write("mq.1.gz", old.substr(0, old.size() - 6));
  Write("mq.log",
        "03/15/94 23:00  1:1/1 connected\r\n03/15/94 23:00  TX -S: 4000b, 00:10, x\r\n"
        "03/16/94 10:00  1:1/1 connected\r\n03/16/94 10:00  TX -S: 8000b, 00:10, x\r\n");
  const RunResult run = Lumatrak({"--log=mq.*"});
  EXPECT_EQ(run.exit_code, kExitDamagedCompressedLog) << run.err;
  EXPECT_NE(run.err.find("mq.1.gz"), std::string::npos) << run.err;
  const auto days = Stored("3/1/94", "3/31/94");
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(days.at("1994-03-16"), std::vector<std::string>{"1:1/1.0,8000,0,10,0"});
}

// A clock that ran ahead for one line dates nothing a year early: the lines
// after it, stamped back, are booked on the running day.
TEST_F(LogEdgesTest, BinkdClockStepBackDatesNothingAYearEarly) {
  Write("binkd", Rcvd("08 Mar", "10:00:00", 1) + Rcvd("09 Mar", "10:00:00", 2) +
                     Rcvd("15 Mar", "10:00:00", 4) + Rcvd("10 Mar", "10:00:00", 8) +
                     Rcvd("11 Mar", "10:00:00", 16));
  SetDate("binkd", 2025, 3, 12);
  const RunResult run = Lumatrak({"-Lbinkd"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(Stored("1/1/24", "12/31/24").empty());
  const auto days = Stored("1/1/25", "12/31/25");
  std::set<std::string> dates;
  for (const auto& [date, rows] : days) dates.insert(date);
  EXPECT_EQ(dates, (std::set<std::string>{"2025-03-08", "2025-03-09", "2025-03-15"}));
  EXPECT_EQ(days.at("2025-03-15"), std::vector<std::string>{"2:5020/1.0,0,28,0,3"});
}

// A session across midnight in the classic log: the transfer after midnight
// is booked on the session's system, also by the nightly run that finds the
// day before stored already.
TEST_F(LogEdgesTest, ClassicSessionAcrossMidnightLosesNoTransfer) {
  Write("MQ.LOG",
        "03/14/94 23:59  1:1/1 connected\r\n"
        "03/14/94 23:59  TX -S: 100b, 00:05, x\r\n"
        "03/15/94 00:01  RX -R: 200b, 00:05, x\r\n"
        "03/15/94 00:02  File(s) requested: FILES\r\n"
        "03/15/94 00:02  Sending FILES (5b)\r\n");
  RunOptions night;
  night.env["LUMATRAK_TODAY"] = "1994-03-15";
  ASSERT_EQ(Run({"-S-"}, night).exit_code, 0);
  night.env["LUMATRAK_TODAY"] = "1994-03-16";
  ASSERT_EQ(Run({"-S-"}, night).exit_code, 0);
  const auto days = Stored("3/1/94", "3/31/94");
  EXPECT_EQ(days.at("1994-03-14"), std::vector<std::string>{"1:1/1.0,100,0,5,0"});
  EXPECT_EQ(days.at("1994-03-15"), std::vector<std::string>{"1:1/1.0,0,200,0,5"});
  EXPECT_EQ(Read("FREQ.LST"), "1:1/1.0 requested FILES(5b) on 3/15/94\r\n");
}

}  // namespace
}  // namespace lumatrak::testing
