// SIGTERM, SIGINT and SIGHUP (`timeout` in a cron line, Ctrl-C, a closed
// terminal) in the middle of writing the CSV or the web page: the run ends
// by that signal, the previous file stays, and no temporary file is left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "e2e/outputs_e2e.h"
#include "support/process_group.h"

namespace lumatrak::testing {
namespace {

constexpr char kOldFile[] = "the previous file\r\n";

struct SignalCase {
  const char* name;
  const char* option;  // the output written
  const char* pause;   // where the run is held: a write to the output's temporary file
  int signal;
  bool ignored = false;  // the run starts ignoring the signal, as under nohup
};

const SignalCase kCases[] = {
    // The CSV spans several chunks: the second write finds the first on the disk.
    {"SIGTERM during the CSV", "--csv=x.csv", "write:2:x.csv.", SIGTERM},
    {"SIGINT during the CSV", "--csv=x.csv", "write:2:x.csv.", SIGINT},
    {"SIGHUP during the CSV", "--csv=x.csv", "write:2:x.csv.", SIGHUP},
    {"SIGTERM during the page", "--html=x.html", "write:1:x.html.", SIGTERM},
    {"SIGINT during the page", "--html=x.html", "write:1:x.html.", SIGINT},
    {"SIGHUP during the page", "--html=x.html", "write:1:x.html.", SIGHUP},
    {"SIGHUP ignored, as under nohup", "--csv=x.csv", "write:2:x.csv.", SIGHUP, true},
};

class TerminationSignalTest : public ::testing::Test {
 protected:
  // Thirty years of a hub, two stored days a month, twenty systems a day:
  // a CSV of several chunks.
  static void SetUpTestSuite() {
    store_ = new OutputsDirectory;
    ScopedChdir here(store_->Path(""));
    PosixFileSystem fs;
    StatisticsStore store(fs);
    for (int year = 70; year < 100; ++year) {
      store.LoadYearIndex(year);
      for (int month = 1; month <= 12; ++month) {
        for (const int day : {1, 15}) {
          SystemList list;
          for (int i = 0; i < 20; ++i) {
            SystemTotals& s = list.FindOrInsertSystem(
                {1, static_cast<uint16_t>(100 + (year + month + i) % 50), 1, 0});
            s.bytesSent = Real6::FromInteger(1000000 + year * month * day);
            s.bytesReceived = Real6::FromInteger(5000 * (i + 1));
            s.sendSeconds = 10 + i;
            s.receiveSeconds = 20 + month;
          }
          store.FlushDay(list, {static_cast<uint16_t>(month), static_cast<uint16_t>(day),
                                static_cast<uint16_t>(year)});
        }
      }
      store.SaveYearIndex(year);
    }
  }
  static void TearDownTestSuite() { delete store_; }

  // So that each case finds only its own.
  static void RemoveTemporaries() {
    for (const auto& entry : std::filesystem::directory_iterator(store_->Path(""))) {
      if (entry.path().filename().string().find(".tmp") != std::string::npos) {
        std::filesystem::remove(entry.path());
      }
    }
  }

  static bool AnyTemporary() {
    for (const auto& entry : std::filesystem::directory_iterator(store_->Path(""))) {
      if (entry.path().filename().string().find(".tmp") != std::string::npos) return true;
    }
    return false;
  }

  static OutputsDirectory* store_;
};

OutputsDirectory* TerminationSignalTest::store_ = nullptr;

bool Ended(int pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

TEST_F(TerminationSignalTest, EndsByTheSignalAndLeavesNoTemporaryFile) {
  for (const SignalCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string output = std::string(c.option).substr(std::string(c.option).find('=') + 1);
    store_->Write(output, kOldFile);
    RemoveTemporaries();
    TempDir scratch;
    const std::string flag = scratch / "paused";
    RunOptions options;
    options.directory = store_->Path("");
    options.env["LUMATRAK_PAUSE"] = c.pause;
    options.env["LUMATRAK_PAUSE_FLAG"] = flag;
    if (c.ignored) options.ignored_signals = {c.signal};
    const int pid = StartBinary(LUMATRAK_BINARY, {"-S-", c.option, "1/1/70", "12/31/99"}, options,
                                scratch / "out", scratch / "err");
    const bool paused = WaitUntil([&] { return FileExists(flag) || Ended(pid); }, 60);
    EXPECT_TRUE(paused && !Ended(pid)) << "the run was not held at " << c.pause;
    EXPECT_TRUE(AnyTemporary()) << "the output's temporary file is made";

    ASSERT_EQ(kill(pid, c.signal), 0);
    if (c.ignored) {
      // Ignored, the signal changes nothing: once let go, the run completes.
      EXPECT_FALSE(WaitUntil([&] { return Ended(pid); }, 0.3));
      std::remove(flag.c_str());
    }
    if (!WaitUntil([&] { return Ended(pid); }, 60)) {
      ADD_FAILURE() << "the run did not end within a minute";
      kill(pid, SIGKILL);
    }
    const RunResult r = WaitBinary(pid, scratch / "out", scratch / "err");
    if (c.ignored) {
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_NE(store_->Read(output), kOldFile);
    } else {
      EXPECT_EQ(r.signal, c.signal) << "exit code " << r.exit_code << ": " << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(store_->Read(output), kOldFile);
    }
    EXPECT_FALSE(AnyTemporary());
  }
}

}  // namespace
}  // namespace lumatrak::testing
