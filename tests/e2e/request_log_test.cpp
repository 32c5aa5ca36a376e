// The request log through the real binary: a Ctrl-Z that a remote system
// put in a requested name stays part of its entry, and the end-of-file mark
// a DOS editor left is cut without ever cutting what another run appends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "e2e/e2e.h"
#include "support/process_group.h"

namespace lumatrak::testing {
namespace {

// 3/14/94: 1:234/56 requests a name with a Ctrl-Z in it, then 3:14/1 the
// nodelist.
constexpr char kDayWithCtrlZ[] =
    "03/14/94 10:00  1:234/56 connected\r\n"
    "03/14/94 10:00  File(s) requested: AB\x1A"
    "CD\r\n"
    "03/14/94 10:00  Sending AB\x1A"
    "CD (10b)\r\n"
    "03/14/94 11:00  3:14/1 connected\r\n"
    "03/14/94 11:00  File(s) requested: NODELIST\r\n"
    "03/14/94 11:00  Sending NODELIST (2000b)\r\n";
constexpr char kNextDay[] =
    "03/15/94 10:00  2:2/2 connected\r\n"
    "03/15/94 10:00  File(s) requested: A\r\n"
    "03/15/94 10:00  Sending A (5b)\r\n";

constexpr char kCtrlZEntry[] =
    "1:234/56.0 requested AB\x1A"
    "CD(10b) on 3/14/94\r\n";
constexpr char kNodelistEntry[] = "3:14/1.0 requested NODELIST(2000b) on 3/14/94\r\n";
constexpr char kNextDayEntry[] = "2:2/2.0 requested A(5b) on 3/15/94\r\n";
constexpr char kOldEntry[] = "1:1/1.0 requested OLD(1b) on 3/1/94\r\n";

class RequestLogTest : public E2eTest {
 protected:
  RunOptions Options() {
    RunOptions options;
    options.env["LUMATRAK_TODAY"] = "2024-06-01";
    return options;
  }
};

TEST_F(RequestLogTest, CtrlZInARequestedNameCutsNoEntryOnTheNextRun) {
  Write("MQ.LOG", kDayWithCtrlZ);
  ASSERT_EQ(Run({"-S-"}, Options()).exit_code, 0);
  ASSERT_EQ(Read("FREQ.LST"), std::string(kCtrlZEntry) + kNodelistEntry);

  Write("MQ.LOG", std::string(kDayWithCtrlZ) + kNextDay);
  const RunResult r = Run({"-S-"}, Options());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Read("FREQ.LST"), std::string(kCtrlZEntry) + kNodelistEntry + kNextDayEntry);
}

// Whether a started run has ended, without collecting it.
bool Ended(int pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

// Whether process `pid` waits for a flock another process holds.
bool WaitsForAFileLock(int pid) {
  std::ifstream locks("/proc/locks");
  std::string waiter = " ";  // the pid as a field of its own
  waiter.append(std::to_string(pid)).append(" ");
  for (std::string line; std::getline(locks, line);) {
    if (line.find(" -> FLOCK ") != std::string::npos && line.find(waiter) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// Collects a started run that ends within a minute; one that does not is
// killed (by its pid) and the test fails.
RunResult Collect(int pid, const TempDir& scratch, const std::string& tag) {
  if (!WaitUntil([&] { return Ended(pid); }, 60)) {
    ADD_FAILURE() << "the run did not end within a minute";
    kill(pid, SIGKILL);
  }
  return WaitBinary(pid, scratch / ("out" + tag), scratch / ("err" + tag));
}

// One run has read the request log's tail and is about to cut its
// end-of-file mark when a harvest of another store appends to the same
// log: the cut must not take that entry away.
TEST_F(RequestLogTest, ACutNeverRemovesWhatAnotherRunAppends) {
  TempDir other;
  TempDir scratch;
  Write("FREQ.LST", std::string(kOldEntry) + "\x1A");
  Write("MQ.LOG", kDayWithCtrlZ);
  WriteWholeFile(other / "MQ.LOG", kNextDay);

  RunOptions paused = Options();
  paused.directory = dir_.path();
  paused.env["LUMATRAK_PAUSE"] = "write:1:FREQ.LST";  // the cut
  paused.env["LUMATRAK_PAUSE_FLAG"] = scratch / "paused";
  const int first =
      StartBinary(LUMATRAK_BINARY, {"-S-"}, paused, scratch / "out1", scratch / "err1");
  ASSERT_TRUE(WaitUntil([&] { return FileExists(scratch / "paused") || Ended(first); }, 30));
  ASSERT_FALSE(Ended(first));

  RunOptions second = Options();
  second.directory = other.path();
  const int appender = StartBinary(LUMATRAK_BINARY, {"-S-", "-F" + Path("FREQ.LST")}, second,
                                   scratch / "out2", scratch / "err2");
  // It either appends at once or waits for the lock of the paused run.
  EXPECT_TRUE(WaitUntil([&] { return Ended(appender) || WaitsForAFileLock(appender); }, 30));
  std::remove((scratch / "paused").c_str());

  const RunResult a = Collect(first, scratch, "1");
  const RunResult b = Collect(appender, scratch, "2");
  EXPECT_EQ(a.exit_code, 0) << a.err;
  EXPECT_EQ(b.exit_code, 0) << b.err;
  const std::string requests = Read("FREQ.LST");
  // The old entries, then each run's, whole, in either order.
  const std::string ours = std::string(kCtrlZEntry) + kNodelistEntry;
  EXPECT_TRUE(requests == kOldEntry + ours + kNextDayEntry ||
              requests == kOldEntry + (kNextDayEntry + ours))
      << requests;
}

}  // namespace
}  // namespace lumatrak::testing
