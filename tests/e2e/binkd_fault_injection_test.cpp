// The harvest of rotated and compressed binkd logs under faults: every file
// operation fails in turn, at each of its calls; a compressed log is cut at
// every length; a binkd log comes on standard input. The store must come
// through each: the run stops with the failure's number and names the file,
// no index is ever short or torn, and a clean rerun gives the report and
// the link figures of a harvest that never failed.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "e2e/e2e.h"
#include "e2e/store_check.h"
#include "e2e/stored_links.h"
#include "platform/fatal_io_error.h"
#include "support/gzip.h"

namespace lumatrak::testing {
namespace {

constexpr char kToday[] = "2025-06-01";

// Weekly rotations across a new year: a day split between two logs, a
// session past midnight with a late line, two systems with sessions OK and
// failed and a call that found nobody, lines that book nothing.
constexpr char kOldest[] =
    "\n"
    "  27 Dec 10:00:00 [100] BEGIN, binkd/1.1a-115/Linux -s /etc/binkd/binkd.cfg\n"
    "+ 27 Dec 10:05:00 [101] rcvd: a.pkt (1536, 1536.00 CPS, 2:5020/2@fidonet)\n"
    "+ 27 Dec 10:05:07 [101] sent: /outb/b.pkt (70000, 10000.00 CPS, 2:5020/2@fidonet)\n"
    "+ 27 Dec 10:05:08 [101] done (from 2:5020/2@fidonet, OK, S/R: 1/1 (70000/1536 bytes))\n"
    "+ 28 Dec 08:59:59 [102] incoming session with 10.0.0.1\n"
    "? 28 Dec 09:00:00 [102] `CRAM-MD5-1234': incorrect password\n"
    "+ 28 Dec 09:00:01 [102] done (from 1:1/1.5@fidonet, failed, S/R: 0/0 (0/0 bytes))\n"
    "+ 28 Dec 10:00:00 [103] rcvd: c.zip (500000, 250000.00 CPS, 1:1/1.5@fidonet)\n";
constexpr char kOlder[] =
    "+ 28 Dec 12:00:00 [104] sent: /outb/d.pkt (4000, 4000.00 CPS, 1:1/1.5@fidonet)\n"
    "? 30 Dec 07:59:00 [111] connection to 2:5020/2@fidonet failed: Connection refused\n"
    "+ 30 Dec 08:00:00 [105] rcvd: e.pkt (1234, 617.00 CPS, 2:5020/2@fidonet)\n"
    "+ 31 Dec 23:59:58 [106] rcvd: f.pkt (100, 100.00 CPS, 2:5020/2@fidonet)\n"
    "+ 01 Jan 00:00:01 [107] sent: /outb/g.pkt (200, 200.00 CPS, 2:5020/2@fidonet)\n"
    "+ 31 Dec 23:59:59 [106] rcvd: h.pkt (300, 300.00 CPS, 2:5020/2@fidonet)\n"
    "+ 01 Jan 06:00:00 [108] rcvd: i.pkt (1536, 1536.00 CPS, 2:5020/2@fid";
constexpr char kNewest[] =
    "+ 01 Jan 06:30:00 [109] sent: /outb/j.pkt (9999, 3333.00 CPS, 2:5020/2@fidonet)\n"
    "+ 02 Jan 10:00:00 [110] rcvd: k.pkt (1, 1.00 CPS, 1:1/1.5@fidonet)\n"
    "+ 02 Jan 10:00:05 [110] done (from 1:1/1.5@fidonet, OK, S/R: 0/1 (0/1 bytes))\n";

const char* const kOps[] = {"open", "create", "read", "write", "seek", "fsync", "rename", "close"};

class BinkdFaultInjectionTest : public ::testing::Test {
 protected:
  static RunResult RunIn(const TempDir& dir, const std::vector<std::string>& args,
                         std::map<std::string, std::string> env = {}, std::string input = "") {
    RunOptions options;
    options.directory = dir.path();
    options.env = std::move(env);
    options.env["LUMATRAK_TODAY"] = kToday;
    options.input = std::move(input);
    return RunBinary(LUMATRAK_BINARY, args, options);
  }

  static void SetDate(const std::string& path, int year, int month, int day) {
    SetFileDate(path, year, month, day);
  }

  static void Prepare(const TempDir& dir, const std::string& oldest) {
    WriteWholeFile(dir / "binkd.2.gz", oldest);
    WriteWholeFile(dir / "binkd.1", kOlder);
    WriteWholeFile(dir / "binkd", kNewest);
    SetDate(dir / "binkd.2.gz", 2024, 12, 28);
    SetDate(dir / "binkd.1", 2025, 1, 1);
    SetDate(dir / "binkd", 2025, 1, 2);
  }

  static RunResult HarvestAndReport(const TempDir& dir) {
    return RunIn(dir, {"-S-", "-R", "--log=binkd*", "12/1/24", "1/31/25"});
  }

  static void ExpectStopNamingAFile(const RunResult& run, int error, const std::string& context) {
    EXPECT_EQ(run.exit_code, error) << context;
    EXPECT_TRUE(std::regex_search(
        run.err, std::regex("^lumatrak: cannot .*(binkd(\\.1|\\.2\\.gz)?|copy of standard "
                            "input|standard input|LMTRK2[45]\\.(IDX|IDX\\.TMP|Dat|LNK)|Lumatrak\\."
                            "CFG|current directory).*\\(error " +
                            std::to_string(error) + "\\)\n$")))
        << context << ": " << run.err;
  }

  void SetUp() override {
    oldest_ = Gzip(kOldest);
    TempDir clean;
    Prepare(clean, oldest_);
    reference_ = HarvestAndReport(clean);
    ASSERT_EQ(reference_.exit_code, 0) << reference_.err;
    referenceLinks_ = StoredLinkFigures(clean.path());
    // Six days of one system each, with their sessions.
    ASSERT_EQ(referenceLinks_.size(), 6u);
    ASSERT_EQ(referenceLinks_.at("24/12/28 1:1/1.5").sessionsInFailed, 1u);
    ASSERT_EQ(referenceLinks_.at("24/12/30 2:5020/2.0").callsUnanswered, 1u);
    ASSERT_NE(reference_.out.find("Systems Contacted - 2"), std::string::npos) << reference_.out;
    ASSERT_FALSE(FileExists(clean / "FREQ.LST"));
  }

  // A clean rerun in `dir` gives the reference report.
  void ExpectRecovered(const TempDir& dir, const std::string& context) {
    ExpectStoreWhole(dir.path());
    const RunResult rerun = HarvestAndReport(dir);
    EXPECT_EQ(rerun.exit_code, 0) << context << rerun.err;
    EXPECT_EQ(rerun.out, reference_.out) << context;
    ExpectStoreWhole(dir.path());
    EXPECT_EQ(StoredLinkFigures(dir.path()), referenceLinks_) << context;
  }

  std::string oldest_;
  RunResult reference_;
  std::map<std::string, LinkFigures> referenceLinks_;
};

TEST_F(BinkdFaultInjectionTest, EveryFaultPointOfARotatedHarvestLosesNothing) {
  int faultPoints = 0;
  for (const char* op : kOps) {
    const int error = std::string(op) == "write" ? 28 : 5;  // a full disk, an I/O error
    for (int k = 1;; ++k) {
      ASSERT_LT(k, 500) << op << ": the run never completed";
      const std::string context = std::string(op) + ":" + std::to_string(k);
      TempDir dir;
      Prepare(dir, oldest_);
      const RunResult faulty = RunIn(dir, {"-S-", "--log=binkd*"},
                                     {{"LUMATRAK_FAULT", context + ":" + std::to_string(error)},
                                      {"LUMATRAK_FAULT_REPORT", dir / "fault.txt"}});
      if (ReadWholeFile(dir / "fault.txt") != "fired\n") {
        EXPECT_EQ(faulty.exit_code, 0) << context << faulty.err;
        break;
      }
      ++faultPoints;
      if (faulty.exit_code != 0) {
        ExpectStopNamingAFile(faulty, error, context);
      } else {
        // Only the configuration file, which may be absent, lets the run go on.
        EXPECT_EQ(std::string(op), "open") << context;
        EXPECT_EQ(faulty.err, "") << context;
      }
      ExpectRecovered(dir, context);
    }
  }
  EXPECT_GE(faultPoints, 30);
  std::cout << "fault points exercised: " << faultPoints << "\n";
}

// A damaged log stops only itself: the other logs are harvested, but for
// the days it may hold part of (its first, Dec 27, and the day split with
// the log after it, Dec 28).
TEST_F(BinkdFaultInjectionTest, CompressedLogCutAtEveryLengthStopsAndLosesNothing) {
  for (size_t length = 0; length < oldest_.size(); ++length) {
    const std::string context = "cut at " + std::to_string(length);
    TempDir dir;
    Prepare(dir, oldest_.substr(0, length));
    const RunResult cut = RunIn(dir, {"-S-", "--log=binkd*"});
    ASSERT_EQ(cut.exit_code, kExitDamagedCompressedLog) << context << cut.err;
    EXPECT_NE(cut.err.find("binkd.2.gz"), std::string::npos) << context << cut.err;
    const RunResult stored = RunIn(dir, {"-S-", "-LNONE", "--csv=-", "12/1/24", "1/31/25"});
    EXPECT_EQ(stored.out.find("\n2024-12-2"), std::string::npos) << context << stored.out;
    EXPECT_NE(stored.out.find("\n2024-12-30,"), std::string::npos) << context << stored.out;
    EXPECT_NE(stored.out.find("\n2025-01-02,"), std::string::npos) << context << stored.out;
    // The whole log back: nothing was lost.
    Prepare(dir, oldest_);
    ExpectRecovered(dir, context);
  }
}

// Some tools pad a compressed log with zero bytes: it reads as gzip reads
// it, and the logs after it are harvested too. Other bytes after the
// padding are still damage.
TEST_F(BinkdFaultInjectionTest, ZeroPaddedCompressedLogIsReadWhole) {
  for (const size_t zeros : {size_t{1}, size_t{4096}, size_t{100000}}) {
    TempDir dir;
    Prepare(dir, oldest_ + std::string(zeros, '\0'));
    const RunResult padded = HarvestAndReport(dir);
    EXPECT_EQ(padded.exit_code, 0) << zeros << " zeros: " << padded.err;
    EXPECT_EQ(padded.out, reference_.out) << zeros << " zeros";
  }
  TempDir dir;
  Prepare(dir, oldest_ + std::string(100, '\0') + "x");
  const RunResult damaged = RunIn(dir, {"-S-", "--log=binkd*"});
  EXPECT_EQ(damaged.exit_code, kExitDamagedCompressedLog) << damaged.err;
  EXPECT_NE(damaged.err.find("binkd.2.gz"), std::string::npos) << damaged.err;
}

TEST_F(BinkdFaultInjectionTest, EveryFaultPointOfStandardInputLosesNothing) {
  // The three logs as one, on standard input, dated from today.
  const std::string input = std::string(kOldest) + kOlder + "\n" + kNewest;
  TempDir clean;
  const RunResult reference = RunIn(clean, {"-S-", "-R", "-L", "12/1/24", "1/31/25"}, {}, input);
  ASSERT_EQ(reference.exit_code, 0) << reference.err;
  ASSERT_EQ(reference.out, reference_.out);
  int faultPoints = 0;
  for (const char* op : kOps) {
    const int error = std::string(op) == "write" ? 28 : 5;
    for (int k = 1;; ++k) {
      ASSERT_LT(k, 500) << op << ": the run never completed";
      const std::string context = std::string(op) + ":" + std::to_string(k);
      TempDir dir;
      const RunResult faulty = RunIn(dir, {"-S-", "-L"},
                                     {{"LUMATRAK_FAULT", context + ":" + std::to_string(error)},
                                      {"LUMATRAK_FAULT_REPORT", dir / "fault.txt"}},
                                     input);
      if (ReadWholeFile(dir / "fault.txt") != "fired\n") {
        EXPECT_EQ(faulty.exit_code, 0) << context << faulty.err;
        break;
      }
      ++faultPoints;
      if (faulty.exit_code != 0) ExpectStopNamingAFile(faulty, error, context);
      ExpectStoreWhole(dir.path());
      const RunResult rerun = RunIn(dir, {"-S-", "-R", "-L", "12/1/24", "1/31/25"}, {}, input);
      EXPECT_EQ(rerun.exit_code, 0) << context << rerun.err;
      EXPECT_EQ(rerun.out, reference.out) << context;
      EXPECT_EQ(StoredLinkFigures(dir.path()), StoredLinkFigures(clean.path())) << context;
    }
  }
  EXPECT_GE(faultPoints, 20);
  std::cout << "fault points exercised: " << faultPoints << "\n";
}

}  // namespace
}  // namespace lumatrak::testing
