// The link figures of a store with its companion files, through the real
// binary: the CSV's columns, the --sessions table, and a companion that
// does not read, which never stops a report.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/outputs_e2e.h"
#include "store/link_figures.h"

namespace lumatrak::testing {
namespace {

LinkFigures Binkd(uint32_t inOk, uint32_t inFailed, uint32_t outOk, uint32_t outFailed,
                  uint32_t unanswered, uint32_t sent, uint32_t received, uint32_t online) {
  LinkFigures f;
  f.known = LinkFigures::kAll;
  f.contacts = inOk + inFailed + outOk + outFailed;
  f.sessionsInOk = inOk;
  f.sessionsInFailed = inFailed;
  f.sessionsOutOk = outOk;
  f.sessionsOutFailed = outFailed;
  f.callsUnanswered = unanswered;
  f.filesSent = sent;
  f.filesReceived = received;
  f.secondsOnline = online;
  f.failedPassword = inFailed;
  f.failedRefused = outFailed;
  return f;
}

class LinksReportTest : public OutputsE2eTest {
 protected:
  // 3/14/94 stored before figures were kept; 3/15/94 with them; a system
  // that only failed has its record with no traffic.
  void StoreMixed() {
    StoreDay("3/14/94", {System("1:234/56.7", 900, 3, 61440, 59)});
    StoreDayWithFigures(
        "3/15/94",
        {{{1, 234, 56, 7}, Real6::FromInteger(7000), Real6::FromInteger(5001000), 1, 2},
         {{2, 5020, 2, 0}, Real6(), Real6(), 0, 0}},
        {Binkd(1, 0, 1, 0, 0, 3, 2, 95), Binkd(0, 2, 0, 1, 4, 0, 0, 7)});
  }
};

TEST_F(LinksReportTest, TheCsvCarriesEachDaysFiguresAndEmptyWhereNotKnown) {
  StoreMixed();
  const RunResult r = Run({"--csv=-", "-S-", "3/1/94", "3/31/94"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "date,address,bytes_sent,bytes_received,seconds_sent,seconds_received,"
            "sessions_in_ok,sessions_in_failed,sessions_out_ok,sessions_out_failed,"
            "calls_unanswered,files_sent,files_received,seconds_online\r\n"
            "1994-03-14,1:234/56.7,900,61440,3,59,,,,,,,,\r\n"
            "1994-03-15,1:234/56.7,7000,5001000,1,2,1,0,1,0,0,3,2,95\r\n"
            "1994-03-15,2:5020/2.0,0,0,0,0,0,2,0,1,4,0,0,7\r\n");
}

TEST_F(LinksReportTest, SessionsTableAfterTheReport) {
  StoreMixed();
  const RunResult plain = Run({"-R", "-S-", "3/1/94", "3/31/94"});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  const RunResult r = Run({"-R", "-S-", "--sessions", "3/1/94", "3/31/94"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.out.substr(0, plain.out.size()), plain.out);
  EXPECT_EQ(r.out.substr(plain.out.size()),
            "\r\n"
            "Sessions, calls and files (blank: not known)\r\n"
            "System                  In OK In Fail Out OK Out Fail Unanswered Files Sent "
            "Files Rcvd Time Online Refused Timed Out Password Other\r\n"
            "1:234/56.7                  1       0      1        0          0          3 "
            "         2       01:35       0         0        0     0\r\n"
            "2:5020/2                    0       2      0        1          4          0 "
            "         0       00:07       1         0        2     0\r\n"
            "Totals                      1       2      1        1          4          3 "
            "         2       01:42       1         0        2     0\r\n");
}

TEST_F(LinksReportTest, ADamagedCompanionIsNamedOnceAndReadsAsNotKnown) {
  StoreMixed();
  Write("LMTRK94.LNK", "not a companion file at all");
  // The plain report does not open it: no word of it.
  const RunResult plain = Run({"-R", "-S-", "3/1/94", "3/31/94"});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  EXPECT_EQ(plain.err, "");
  // Every output that shows the figures reads it: one line, and the report goes on.
  const RunResult r =
      Run({"-R", "-S-", "--sessions", "--csv=out.csv", "--html=page.html", "3/1/94", "3/31/94"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("LMTRK94.LNK"), std::string::npos) << r.err;
  EXPECT_NE(Read("out.csv").find("1994-03-15,2:5020/2.0,0,0,0,0,,,,,,,,\r\n"), std::string::npos);
  EXPECT_NE(r.out.find("\r\n2:5020/2\r\nTotals\r\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace lumatrak::testing
