// Every file operation of a harvest fails in turn, at each of its calls, and
// the store must come through: the run stops with the failure's number and
// names the file, no index is ever short or torn, the days stored before
// the run read as they did, and a clean rerun gives the report of a harvest
// that never failed. Requests may repeat, never go.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "e2e/e2e.h"
#include "e2e/store_check.h"

namespace lumatrak::testing {
namespace {

constexpr char kToday[] = "2024-06-01";

// Several days across a year change, with requests, a line of today and a
// day that recurs after another.
constexpr char kLog[] =
    "12/30/93 10:00  1:234/56 connected\r\n"
    "12/30/93 10:00  TX -S: 500b, 00:03, 166 cps\r\n"
    "12/30/93 10:01  File(s) requested: FILES\r\n"
    "12/30/93 10:01  Sending FILES (2345b)\r\n"
    "12/31/93 11:00  2:502/123.4 connected\r\n"
    "12/31/93 11:00  RX -R: 70000b, 01:02:03, 19 cps\r\n"
    "01/01/94 09:00  1:1/1 connected\r\n"
    "01/01/94 09:00  TX -S: 1024b, 00:01, 1024 cps\r\n"
    "01/01/94 09:05  File(s) requested: NODELIST\r\n"
    "01/01/94 09:05  Sending NODELIST (99b)\r\n"
    "06/01/24 09:00  3:3/3 connected\r\n"
    "01/02/94 12:00  1:234/56 connected\r\n"
    "01/02/94 12:00  RX -R: 12b, 00:00, 1 cps\r\n"
    "01/02/94 12:00  TX -S: 1500000b, 10:00, 2500 cps\r\n";

constexpr char kOldRequests[] = "1:9/9.0 requested OLD(1b) on 1/1/93\r\n";

// Days of both years that an earlier harvest stored from a log since rotated
// away: only the store remembers them.
constexpr char kRotatedLog[] =
    "11/15/93 08:00  4:4/4 connected\r\n"
    "11/15/93 08:00  TX -S: 4444b, 00:44, 101 cps\r\n"
    "01/20/94 08:00  5:5/5 connected\r\n"
    "01/20/94 08:00  RX -R: 55555b, 05:55, 156 cps\r\n";
constexpr char kRotatedSystems[] = "4:ALL 5:ALL\r\n";

const char* const kOps[] = {"open", "create", "read", "write", "seek", "fsync", "rename", "close"};

class FaultInjectionTest : public ::testing::Test {
 protected:
  static RunResult RunIn(const TempDir& dir, const std::vector<std::string>& args,
                         std::map<std::string, std::string> env = {}) {
    RunOptions options;
    options.directory = dir.path();
    options.env = std::move(env);
    options.env["LUMATRAK_TODAY"] = kToday;
    return RunBinary(LUMATRAK_BINARY, args, options);
  }

  // A store holding the rotated days, with the new log beside it.
  static void SetUpTestSuite() {
    store_ = new TempDir;
    WriteWholeFile(*store_ / "MQ.LOG", kRotatedLog);
    WriteWholeFile(*store_ / "FREQ.LST", kOldRequests);
    const RunResult harvest = RunIn(*store_, {"-S-"});
    ASSERT_EQ(harvest.exit_code, 0) << harvest.err;
    WriteWholeFile(*store_ / "MQ.LOG", kLog);
    WriteWholeFile(*store_ / "ROTATED.LST", kRotatedSystems);
  }
  static void TearDownTestSuite() { delete store_; }

  static void Prepare(const TempDir& dir) { std::filesystem::copy(store_->path(), dir.path()); }

  // The report over the log's dates, after a harvest in the same run.
  static RunResult HarvestAndReport(const TempDir& dir) {
    return RunIn(dir, {"-S-", "-R", "11/1/93", "1/31/94"});
  }

  // The rotated days alone, read without a harvest.
  static RunResult ReportRotatedDays(const TempDir& dir) {
    return RunIn(dir, {"-S-", "-LNONE", "-FNONE", "-XROTATED.LST", "-R", "11/1/93", "1/31/94"});
  }

  static TempDir* store_;
};

TempDir* FaultInjectionTest::store_ = nullptr;

TEST_F(FaultInjectionTest, EveryFaultPointOfAHarvestLosesNothing) {
  TempDir clean;
  Prepare(clean);
  const RunResult rotated = ReportRotatedDays(clean);
  ASSERT_EQ(rotated.exit_code, 0) << rotated.err;
  ASSERT_NE(rotated.out.find("Systems Contacted - 2"), std::string::npos) << rotated.out;
  const RunResult reference = HarvestAndReport(clean);
  ASSERT_EQ(reference.exit_code, 0) << reference.err;
  ASSERT_NE(reference.out.find("Systems Contacted - 5"), std::string::npos) << reference.out;
  const std::string referenceRequests = ReadWholeFile(clean / "FREQ.LST");

  int faultPoints = 0;
  for (const char* op : kOps) {
    const int error = std::string(op) == "write" ? 28 : 5;  // a full disk, an I/O error
    for (int k = 1;; ++k) {
      ASSERT_LT(k, 500) << op << ": the run never completed";
      const std::string context = std::string(op) + ":" + std::to_string(k);
      TempDir dir;
      Prepare(dir);
      const RunResult faulty = RunIn(dir, {"-S-"},
                                     {{"LUMATRAK_FAULT", context + ":" + std::to_string(error)},
                                      {"LUMATRAK_FAULT_REPORT", dir / "fault.txt"}});
      const bool fired = ReadWholeFile(dir / "fault.txt") == "fired\n";
      if (!fired) {
        EXPECT_EQ(faulty.exit_code, 0) << context << faulty.err;
        break;
      }
      ++faultPoints;
      if (faulty.exit_code != 0) {
        EXPECT_EQ(faulty.exit_code, error) << context;
        EXPECT_TRUE(std::regex_search(
            faulty.err,
            std::regex(
                "^lumatrak: cannot .*(MQ\\.LOG|FREQ\\.LST|LMTRK9[34]\\.(IDX|IDX\\.TMP|Dat|LNK)|"
                "LMTRK\\.LCK|Lumatrak\\.CFG|current directory).*\\(error " +
                std::to_string(error) + "\\)\n$")))
            << context << ": " << faulty.err;
      } else {
        // Only an input that may be absent (the configuration file, the log)
        // lets the run go on when it cannot be opened.
        EXPECT_EQ(std::string(op), "open") << context;
        EXPECT_EQ(faulty.err, "") << context;
      }
      ExpectStoreWhole(dir.path());
      const RunResult rotatedAfter = ReportRotatedDays(dir);
      EXPECT_EQ(rotatedAfter.exit_code, 0) << context << rotatedAfter.err;
      EXPECT_EQ(rotatedAfter.out, rotated.out) << context;

      const RunResult rerun = HarvestAndReport(dir);
      EXPECT_EQ(rerun.exit_code, 0) << context << rerun.err;
      EXPECT_EQ(rerun.out, reference.out) << context;
      ExpectStoreWhole(dir.path());
      const std::string requests = ReadWholeFile(dir / "FREQ.LST");
      EXPECT_EQ(requests.rfind(kOldRequests, 0), 0u) << context << ": " << requests;
      ExpectNoLineLost(referenceRequests, requests, context);
    }
  }
  // Each kind of operation is met at least once by a harvest of this log.
  EXPECT_GE(faultPoints, 40);
  RecordProperty("fault_points", faultPoints);
  std::cout << "fault points exercised: " << faultPoints << "\n";
}

}  // namespace
}  // namespace lumatrak::testing
