/*
 * Runs whole reports over a memory store with one stored day and checks what reaches the report
 * files, the screen and standard output. A single expected text serves all three, as each must
 * show the same lines. Tests that need a special console or a failing file system build their own
 * Platform around the fixture's store and call LoadSettings and RunReport themselves; the others
 * go through Report. The last two tests check that an I/O fault ends the report with a
 * FatalIoError.
 */
#include "report/report_outputs.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fatal_io_error.h"
#include "platform/fault_injection.h"
#include "report/report_fixture.h"

namespace lumatrak {
namespace {

// Notes which report files exist at the moment the screen is cleared.
class WatchingConsole : public RecordingConsole {
 public:
  // Only a reference is kept, so the file system must outlive the console.
  explicit WatchingConsole(const MemoryFileSystem& fs) : fs_(fs) {}
  // The base method still runs, so the clear is counted as usual. Another clear would overwrite
  // the names, which is why the test also expects exactly one.
  void Clear() override {
    RecordingConsole::Clear();
    files_at_clear = fs_.Names();
  }
  std::set<std::string> files_at_clear;

 private:
  const MemoryFileSystem& fs_;
};

class ReportOutputsTest : public ReportFixture {
 protected:
  void SetUp() override { StoreDay("1/5/97", {System("1:234/56.7", 900, 3, 60 * 1024, 59)}); }

  // The total time is sending plus receiving: 3 + 59 = 62 seconds, shown as 01:02. The 60 * 1024
  // bytes received show as 60K.
  static constexpr char kExpected[] =
      "Lumatrak - Reporting on 1/5/97 to 1/5/97\r\n"
      "System              Sent            Received          Total Time\r\n"
      "1:234/56.7          900b               60K               01:02\r\n"
      "\r\n"
      "Totals:\r\n"
      "  Systems Contacted - 1\r\n"
      "  Connect Time      - 01:02\r\n"
      "  Data Sent         - 900b\r\n"
      "  Data Received     -  60K\r\n";
};

TEST_F(ReportOutputsTest, EveryActiveOutputGetsTheSameLines) {
  WatchingConsole screen(fs_);
  Platform platform{fs_, screen, clock_};
  Settings settings;
  AddressFilters filters;
  LoadSettings(platform, {"-Rrep.txt", "-Psecond.txt", "1/5/97", "1/5/97"}, settings, filters);
  RunReport(platform, settings, filters);
  EXPECT_EQ(ReportText("rep.txt"), kExpected);
  EXPECT_EQ(ReportText("second.txt"), kExpected);
  std::string shown;
  for (const std::string& line : screen.lines) shown += line + "\r\n";
  EXPECT_EQ(shown, kExpected);
  EXPECT_EQ(screen.clears, 1);
  // The files come before the screen.
  EXPECT_TRUE(screen.files_at_clear.contains("rep.txt"));
  EXPECT_TRUE(screen.files_at_clear.contains("second.txt"));
}

TEST_F(ReportOutputsTest, ScreenOnlyByDefault) {
  // The store's own files are already there, so the names are compared with those from before the
  // run rather than with an empty set.
  const std::set<std::string> before = fs_.Names();
  Report({"1/5/97", "1/5/97"});
  EXPECT_EQ(fs_.Names(), before);
  EXPECT_EQ(ScreenText(), kExpected);
  EXPECT_EQ(fs_.standard_output(), "");
}

TEST_F(ReportOutputsTest, ScreenOffLeavesItUntouched) {
  Report({"-Rrep.txt", "-S-", "1/5/97", "1/5/97"});
  EXPECT_EQ(ReportText(), kExpected);
  EXPECT_EQ(console_.clears, 0);
  EXPECT_TRUE(console_.lines.empty());
}

TEST_F(ReportOutputsTest, EmptyNameIsStandardOutput) {
  Report({"-R", "-S-", "1/5/97", "1/5/97"});
  EXPECT_EQ(fs_.standard_output(), kExpected);
}

// Each report's head, then the system lines in turn, then each totals block.
TEST_F(ReportOutputsTest, TwoReportsOnStandardOutputInterleaveLineByLine) {
  // Both switches carry an empty name, so the two reports share one stream.
  Report({"-R", "-P", "-S-", "1/5/97", "1/5/97"});
  const std::string_view expected(kExpected);
  const size_t head = expected.find("1:234");
  // The 2 skips the CR LF that ends the system line. That line keeps its own line end, and the
  // totals block starts with the blank line.
  const size_t totals = expected.find("\r\n\r\nTotals") + 2;
  const std::string_view line = expected.substr(head, totals - head);
  std::string both;
  for (int i = 0; i < 2; ++i) both += expected.substr(0, head);
  for (int i = 0; i < 2; ++i) both += line;
  for (int i = 0; i < 2; ++i) both += expected.substr(totals);
  EXPECT_EQ(fs_.standard_output(), both);
}

TEST_F(ReportOutputsTest, ExistingReportFileIsReplaced) {
  // The old content is longer than the report, so writing over it without cutting it off would
  // leave a tail of x.
  fs_.WriteFile("REP.TXT", std::string(5000, 'x'));
  Report({"-Rrep.txt", "1/5/97", "1/5/97"});
  EXPECT_EQ(ReportText("REP.TXT"), kExpected);  // found ignoring case
  EXPECT_FALSE(fs_.Exists("rep.txt"));
}

TEST_F(ReportOutputsTest, OnlyExactNoneTurnsAFileOff) {
  // The trailing space makes "none " an ordinary file name.
  Report({"-Rnone ", "-Pnone", "1/5/97", "1/5/97"});
  EXPECT_EQ(ReportText("none "), kExpected);
  EXPECT_FALSE(fs_.Exists("NONE"));
}

TEST_F(ReportOutputsTest, SecondFileThatCannotBeCreatedStopsBeforeTheScreen) {
  FaultInjectingFileSystem faults(fs_);
  // The second create fails, which is the one for second.txt. SetUp stored its day through fs_
  // directly, so those operations do not count here.
  faults.Arm({FileOp::kCreate, 2, ENOSPC});
  Platform platform{faults, console_, clock_};
  Settings settings;
  AddressFilters filters;
  LoadSettings(platform, {"-Rrep.txt", "-Psecond.txt", "1/5/97", "1/5/97"}, settings, filters);
  try {
    RunReport(platform, settings, filters);
    FAIL() << "no stop";
  } catch (const FatalIoError& e) {
    EXPECT_EQ(e.number(), ENOSPC);
    EXPECT_EQ(e.file(), "second.txt");
  }
  // The file created before the fault stays; nothing removes it when the report stops.
  EXPECT_TRUE(fs_.Exists("rep.txt"));
  EXPECT_FALSE(fs_.Exists("second.txt"));
  EXPECT_EQ(console_.clears, 0);
}

TEST_F(ReportOutputsTest, WriteFailureStops) {
  FaultInjectingFileSystem faults(fs_);
  // EIO is number 5 on Linux, which the pattern below expects in the message.
  faults.Arm({FileOp::kWrite, 1, EIO});
  Platform platform{faults, console_, clock_};
  Settings settings;
  AddressFilters filters;
  LoadSettings(platform, {"-Rrep.txt", "1/5/97", "1/5/97"}, settings, filters);
  try {
    RunReport(platform, settings, filters);
    FAIL() << "no stop";
  } catch (const FatalIoError& e) {
    EXPECT_EQ(e.number(), EIO);
    // The line the user sees names the file, in whatever case it was stored, and the number.
    EXPECT_TRUE(
        std::regex_search(e.what(), std::regex("rep\\.txt.*\\(error 5\\)$", std::regex::icase)))
        << e.what();
  }
}

}  // namespace
}  // namespace lumatrak
