/*
 * Runs the real binary on a small store and compares its report with a worked example, on a
 * terminal, in a file and on standard output. The fixture fills the store directly through
 * StatisticsStore, and the tests then start the program in the same directory. One test goes the
 * other way and lets the program harvest a log with the same figures, so both routes must end in
 * the same report body. The rest cover an address list, a single date and a report file that
 * cannot be created.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <regex>
#include <string>
#include <vector>

#include "e2e/e2e.h"
#include "platform/posix_file_system.h"
#include "store/node_address.h"
#include "store/statistics_store.h"
#include "store/system_list.h"
#include "text/date.h"

namespace lumatrak::testing {
namespace {

constexpr int64_t kMiB = int64_t{1} << 20;

// The worked example's lines after its title.
const std::string kWorkedExampleBody =
    "System              Sent            Received          Total Time\r\n"
    "1:234/56.7          900b               60K               01:02\r\n"
    "2:502/123          1.50M             2.00M            01:03:20\r\n"
    "\r\n"
    "Totals:\r\n"
    "  Systems Contacted - 2\r\n"
    "  Connect Time      - 01:04:22\r\n"
    "  Data Sent         - 1.50M\r\n"
    "  Data Received     - 2.05M\r\n";

// Built at start-up from kWorkedExampleBody, so it must stay below it in the file.
const std::string kReport = "Lumatrak - Reporting on 1/5/97 to 1/31/97\r\n" + kWorkedExampleBody;

class ReportE2eTest : public E2eTest {
 protected:
  // Stores days in the temporary directory through the store itself, as a
  // harvest there would have.
  void StoreDay(const std::string& date, const std::vector<SystemTotals>& systems) {
    // The store is given no directory, so the process moves into the test's own one until this
    // returns.
    ScopedChdir here(dir_.path());
    PosixFileSystem fs;
    StatisticsStore store(fs);
    const DateTriple day = ParseDate(date);
    // Every call makes a new store, so it takes up the year's index before adding a day; the two
    // days of StoreExample share the index of 97. Saving comes last, after the day is flushed.
    store.LoadYearIndex(day.year);
    SystemList list;
    // The record is assigned, not added, so a repeated address keeps its last entry.
    for (const SystemTotals& system : systems) list.FindOrInsertSystem(system.address) = system;
    store.FlushDay(list, day);
    store.SaveYearIndex(day.year);
  }

  static SystemTotals System(const char* address, int64_t sent, int64_t sendSeconds,
                             int64_t received, int64_t receiveSeconds) {
    // The members hold both byte counts before both times, unlike the parameters, which pair bytes
    // with seconds. The address must parse, as the result is dereferenced unchecked.
    return {*ParseNodeAddress(address), Real6::FromInteger(sent), Real6::FromInteger(received),
            sendSeconds, receiveSeconds};
  }

  void StoreExample() {
    // Totals of this day: sent 900 + 1572864 = 1573764 bytes, 1.50M; received 61440 + 2097152 =
    // 2158592 bytes, 2.0585 MiB, cut to 2.05M and not rounded up. The time is 62 + 3800 = 3862
    // seconds, 01:04:22.
    StoreDay("1/5/97", {System("1:234/56.7", 900, 3, 60 * 1024, 59),
                        System("2:502/123", kMiB * 3 / 2, 75, 2 * kMiB, 3725)});
    // Lies one day past the range the tests ask for, so 3:3/3 must not show up in a report.
    StoreDay("2/1/97", {System("3:3/3", 1, 1, 1, 1)});
  }

  // Runs the binary on a pseudo-terminal of its own, its standard output
  // sent to a file; returns what the terminal showed.
  RunResult RunOnTerminal(const std::string& arguments, const std::string& stdout_file) {
    // A shell runs this line: the quotes keep a path with blanks whole, while the arguments stay
    // bare so that the shell splits them.
    const std::string command =
        std::string("'") + LUMATRAK_BINARY + "' " + arguments + " > " + stdout_file;
    RunOptions options;
    options.directory = dir_.path();
    // With -e, script passes on the program's exit code, which the tests check; the typescript
    // goes to /dev/null because the terminal's text is taken from script's own output.
    return RunBinary("/usr/bin/script", {"-qec", command, "/dev/null"}, options);
  }
};

TEST_F(ReportE2eTest, ReportGoesToTheTerminalAndNotToStandardOutput) {
  StoreExample();
  const RunResult r = RunOnTerminal("1/5/97 1/31/97", "stdout.txt");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Read("stdout.txt"), "");
  // The terminal is cleared first, then shows the report (the terminal
  // driver turns each line end into CR LF).
  const size_t clear = r.out.find("\x1b[2J");
  const size_t report = r.out.find(kReport);
  ASSERT_NE(clear, std::string::npos) << r.out;
  ASSERT_NE(report, std::string::npos) << r.out;
  EXPECT_LT(clear, report);
}

TEST_F(ReportE2eTest, ScreenOffShowsNothingOnTheTerminal) {
  StoreExample();
  const RunResult r = RunOnTerminal("-S- -Rrep.txt 1/5/97 1/31/97", "stdout.txt");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.find("Lumatrak"), std::string::npos) << r.out;
  EXPECT_EQ(Read("rep.txt"), kReport);
  EXPECT_EQ(Read("stdout.txt"), "");
}

TEST_F(ReportE2eTest, ReportOptionWithoutANameWritesToStandardOutput) {
  StoreExample();
  const RunResult r = Run({"-R", "1/5/97", "1/31/97"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, kReport);
  EXPECT_EQ(r.err, "");
}

TEST_F(ReportE2eTest, ExclusiveListFromStandardInput) {
  StoreExample();
  RunOptions options;
  // An -X without a name takes its list from standard input. 2:ALL matches the whole of zone 2, so
  // one of the two systems is left.
  options.input = "2:ALL\r\n";
  const RunResult r = Run({"-X", "-R", "-S-", "1/5/97", "1/31/97"}, options);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.find("1:234/56.7"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("2:502/123"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Systems Contacted - 1\r\n"), std::string::npos) << r.out;
}

TEST_F(ReportE2eTest, NoReportWithOneDate) {
  StoreExample();
  // Both kinds of report are asked for, yet a single date makes no range and neither is written.
  const RunResult r = Run({"-R", "-Rrep.txt", "1/5/97"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(Exists("rep.txt"));
}

TEST_F(ReportE2eTest, ReportFileThatCannotBeCreatedStopsTheRun) {
  StoreExample();
  const RunResult r = Run({"-Rno/such/dir/rep.txt", "-S-", "1/5/97", "1/31/97"});
  EXPECT_EQ(r.exit_code, ENOENT);
  // One line naming the file (in whatever case it was stored) and the number.
  EXPECT_TRUE(std::regex_search(
      r.err,
      std::regex("^lumatrak: cannot .*no/such/dir/rep\\.txt.*\\(error 2\\)\n$", std::regex::icase)))
      << r.err;
}

TEST_F(ReportE2eTest, HarvestedLogIsReportedAndHarvestedOnlyOnce) {
  // The worked example's figures spread over two days: 01:15 is 75 seconds and 01:02:05 is 3725.
  // The call of 04/01/94 falls outside the range.
  Write("MQ.LOG",
        "03/14/94 10:22  1:234/56.7 connected\r\n"
        "03/14/94 10:22  TX -S: 900b, 00:03, 1650 cps\r\n"
        "03/14/94 10:22  RX -R: 61440b, 00:59, 1200 cps\r\n"
        "03/15/94 02:10  2:502/123 connected\r\n"
        "03/15/94 02:10  TX -S: 1572864b, 01:15, 1650 cps\r\n"
        "03/15/94 02:10  RX -R: 2097152b, 01:02:05, 1200 cps\r\n"
        "04/01/94 09:00  3:3/3 connected\r\n"
        "04/01/94 09:00  TX -S: 5b, 00:01, 1 cps\r\n");
  RunOptions options;
  options.env["LUMATRAK_TODAY"] = "1994-06-01";
  const std::string expected = "Lumatrak - Reporting on 3/1/94 to 3/31/94\r\n" + kWorkedExampleBody;
  // The second run finds the same log again; harvesting it twice would double the figures, so an
  // equal report shows that it did not.
  for (int run = 1; run <= 2; ++run) {
    const RunResult r = Run({"-Rrep.txt", "-S-", "3/1/94", "3/31/94"}, options);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(Read("rep.txt"), expected) << "run " << run;
  }
}

}  // namespace
}  // namespace lumatrak::testing
