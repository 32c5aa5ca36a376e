// A command line the program does not take stops the run before it harvests
// or writes anything: one line on standard error, exit code 156, and the
// directory as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "e2e/e2e.h"
#include "platform/exit_codes.h"

namespace lumatrak::testing {
namespace {

// A day to store and a file request to log, so that a run that went on
// would leave files behind.
constexpr char kLog[] =
    "03/14/94 10:22  1:234/56 connected\r\n"
    "03/14/94 10:22  File(s) requested: ABC\r\n"
    "03/14/94 10:22  Sending ABC (123b) as requested\r\n"
    "03/14/94 10:23  TX -S: 500b, 00:03, 166 cps\r\n"
    "03/15/94 09:00  1:1/1 connected\r\n";

class StrictOptionsE2eTest : public E2eTest {
 protected:
  void SetUp() override { Write("MQ.LOG", kLog); }

  std::set<std::string> Listing() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Path(""))) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  RunResult RunOn(const std::vector<std::string>& args) {
    RunOptions options;
    options.env["LUMATRAK_TODAY"] = "2026-12-17";
    return Run(args, options);
  }
};

struct RefusedRun {
  std::vector<std::string> args;
  const char* named;  // what the message must name
};

TEST_F(StrictOptionsE2eTest, RefusedCommandLinesWriteNothing) {
  const RefusedRun runs[] = {
      {{"--verbose"}, "--verbose"},
      {{"-Rr.txt", "--cvs=x.csv", "3/1/94", "3/31/94"}, "--cvs"},
      {{"--log-format=bogus", "-Rr.txt", "3/1/94", "3/31/94"}, "--log-format=bogus"},
      {{"-S-", "--html", "march.html", "3/1/94", "3/31/94"}, "--html"},
      {{"--csv", "-Rr.txt", "3/1/94", "3/31/94"}, "--csv"},
      {{"--list=yes"}, "--list"},
      {{"-Rr.txt", "1994-03-01", "1994-02-30"}, "1994-02-30"},
      {{"-Rr.txt", "1994-03-01", "2094-03-01"}, "1994-03-01 to 2094-03-01"},
      {{"-Rr.txt", "--range=last-month", "3/1/94"}, "3/1/94"},
      {{"--range=fortnight", "-Rr.txt"}, "--range=fortnight"},
      {{"--range=last-month", "-Rreport-%y.txt"}, "-Rreport-%y.txt"},
  };
  const std::set<std::string> before = Listing();
  for (const RefusedRun& run : runs) {
    const std::string args = ::testing::PrintToString(run.args);
    const RunResult r = RunOn(run.args);
    EXPECT_EQ(r.exit_code, kExitUsage) << args << ": " << r.err;
    EXPECT_EQ(r.out, "") << args;
    EXPECT_EQ(r.err.rfind("lumatrak: ", 0), 0u) << args << ": " << r.err;
    EXPECT_NE(r.err.find(run.named), std::string::npos) << args << ": " << r.err;
    EXPECT_NE(r.err.find("(see lumatrak --help)\n"), std::string::npos) << args << ": " << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << args << ": one line, not " << r.err;
    EXPECT_EQ(Listing(), before) << args;
  }
  // The same directory with a command line the program takes: the store, the
  // request log and the report appear.
  const RunResult taken = RunOn({"-S-", "-Rr.txt", "1994-03-01", "1994-03-31"});
  ASSERT_EQ(taken.exit_code, 0) << taken.err;
  EXPECT_TRUE(Exists("LMTRK94.IDX"));
  EXPECT_TRUE(Exists("FREQ.LST"));
  EXPECT_TRUE(Exists("r.txt"));
}

TEST_F(StrictOptionsE2eTest, HelpAndVersionWinOverAnythingWrong) {
  for (const char* wins : {"--help", "--version"}) {
    const RunResult r = RunOn({"--verbose", "--html", wins, "2026-02-30"});
    EXPECT_EQ(r.exit_code, 0) << wins << ": " << r.err;
    EXPECT_EQ(r.err, "") << wins;
    EXPECT_FALSE(Exists("LMTRK94.IDX")) << wins;
  }
}

TEST_F(StrictOptionsE2eTest, ControlCharactersInAnOptionStayOnOneLine) {
  const RunResult r = RunOn({"--log-format=a\nb\rc"});
  EXPECT_EQ(r.exit_code, kExitUsage);
  EXPECT_EQ(r.err,
            "lumatrak: --log-format=a?b?c: the value must be auto, classic or binkd "
            "(see lumatrak --help)\n");
}

}  // namespace
}  // namespace lumatrak::testing
