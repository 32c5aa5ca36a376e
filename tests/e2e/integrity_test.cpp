// The store's integrity through the real binary: what the harvest refuses to
// append to, which files it opens and how, what it locks and when, what a
// stop repeats and what a run with nothing new leaves untouched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>

#include "e2e/e2e.h"
#include "e2e/generated_store.h"
#include "e2e/store_check.h"

namespace lumatrak::testing {
namespace {

using std::chrono::milliseconds;

// 3/14/94: 1:1/1 sends 1000 bytes.
constexpr char kL1[] =
    "03/14/94 10:00  1:1/1 connected\r\n"
    "03/14/94 10:00  TX -S: 1000b, 00:10, x\r\n";
// 3/15/94: 7:7/7 sends 7 bytes.
constexpr char kL2[] =
    "03/15/94 10:00  7:7/7 connected\r\n"
    "03/15/94 10:00  TX -S: 7b, 00:01, x\r\n";
// 3/16/94: 2:2/2 requests A.
constexpr char kRequestDay[] =
    "03/16/94 10:00  2:2/2 connected\r\n"
    "03/16/94 10:00  File(s) requested: A\r\n"
    "03/16/94 10:00  Sending A (5b)\r\n";

class IntegrityTest : public E2eTest {
 protected:
  RunResult Lumatrak(std::vector<std::string> args, RunOptions options = {}) {
    options.env["LUMATRAK_TODAY"] = "2024-06-01";
    args.insert(args.begin(), "-S-");
    return Run(args, options);
  }
  RunResult Report(const std::string& from, const std::string& to, RunOptions options = {}) {
    return Lumatrak({"-LNO.LOG", "-R", from, to}, options);
  }
  static RunOptions AsNobody() {
    RunOptions options;
    options.as_nobody = true;  // root reads and writes whatever the modes say
    return options;
  }
  void OpenToEveryone() { ASSERT_EQ(chmod(dir_.path().c_str(), 0777), 0); }

  // Starts the binary in the test directory; output goes to scratch_.
  int Start(const std::vector<std::string>& args, RunOptions options = {}) {
    options.directory = dir_.path();
    options.env["LUMATRAK_TODAY"] = "2024-06-01";
    return StartBinary(LUMATRAK_BINARY, args, options, scratch_ / "out", scratch_ / "err");
  }
  // Whether a started run has ended, without collecting it.
  static bool Ended(int pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
  }
  // Collects a started run that ends within `limit`; one that does not is
  // killed (by its pid) and the test fails.
  RunResult Collect(int pid, milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!Ended(pid) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(milliseconds(10));
    }
    if (!Ended(pid)) {
      ADD_FAILURE() << "the run did not end within " << limit.count() << " ms";
      kill(pid, SIGKILL);
    }
    return WaitBinary(pid, scratch_ / "out", scratch_ / "err");
  }

  // Holds an exclusive flock on a path (a file, created when missing, or a
  // directory) until destroyed.
  struct HeldLock {
    explicit HeldLock(const std::string& path) {
      fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0) fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      EXPECT_GE(fd, 0) << path;
      EXPECT_EQ(flock(fd, LOCK_EX), 0) << path;
    }
    ~HeldLock() { close(fd); }
    int fd;
  };

  // Every file of the directory: its bytes and its modification time.
  std::map<std::string, std::pair<std::string, timespec>> Snapshot() const {
    std::map<std::string, std::pair<std::string, timespec>> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      struct stat st;
      EXPECT_EQ(stat(entry.path().c_str(), &st), 0);
      files[entry.path().filename()] = {ReadWholeFile(entry.path()), st.st_mtim};
    }
    return files;
  }

  TempDir scratch_;
};

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Issue 11, item 1: a lost or cut day data file must not give new records
// the numbers that the index has for old days.
TEST_F(IntegrityTest, HarvestStopsBeforeAppendingToADataFileShorterThanItsIndex) {
  Write("MQ.LOG", kL1);
  ASSERT_EQ(Lumatrak({}).exit_code, 0);
  const std::string index = Read("LMTRK94.IDX");
  ASSERT_EQ(rename(Path("LMTRK94.Dat").c_str(), Path("moved.dat").c_str()), 0);
  Write("MQ.LOG", std::string(kL1) + kL2);
  const RunResult lost = Lumatrak({});
  EXPECT_EQ(lost.exit_code, 151) << lost.err;
  EXPECT_NE(lost.err.find("LMTRK94.Dat"), std::string::npos) << lost.err;
  EXPECT_EQ(Read("LMTRK94.IDX"), index);
  EXPECT_FALSE(Exists("LMTRK94.Dat"));

  Write("LMTRK94.Dat", Read("moved.dat").substr(0, 20));  // cut inside its one record
  const RunResult cut = Lumatrak({});
  EXPECT_EQ(cut.exit_code, 151) << cut.err;
  EXPECT_EQ(Read("LMTRK94.Dat").size(), 20u);
  EXPECT_EQ(Read("LMTRK94.IDX"), index);
  EXPECT_EQ(Report("3/14/94", "3/14/94").exit_code, 151);  // the report refuses it too
}

// Issue 11, item 2: with LMTRK94.Dat and LMTRK94.DAT both there, the harvest
// and the report would each use another file.
TEST_F(IntegrityTest, StoreFilesThatDifferOnlyInCaseStopHarvestAndReport) {
  Write("MQ.LOG", kL1);
  ASSERT_EQ(Lumatrak({}).exit_code, 0);
  Write("LMTRK94.DAT", std::string(27 * 3, '\x01'));  // an old DOS copy beside it
  const RunResult report = Report("3/14/94", "3/14/94");
  EXPECT_EQ(report.exit_code, 153);
  EXPECT_EQ(report.err,
            "lumatrak: cannot use LMTRK94.DAT and LMTRK94.Dat: two store files whose names "
            "differ only in case (error 153)\n");
  EXPECT_EQ(report.out, "");
  Write("MQ.LOG", std::string(kL1) + kL2);
  EXPECT_EQ(Lumatrak({}).exit_code, 153);
  ASSERT_EQ(unlink(Path("LMTRK94.DAT").c_str()), 0);

  Write("lmtrk94.idx", std::string(2976, '\0'));
  const RunResult index = Report("3/14/94", "3/14/94");
  EXPECT_EQ(index.exit_code, 153);
  EXPECT_NE(index.err.find("LMTRK94.IDX and lmtrk94.idx"), std::string::npos) << index.err;
  ASSERT_EQ(unlink(Path("lmtrk94.idx").c_str()), 0);

  // One variant in any case is found by both.
  ASSERT_EQ(rename(Path("LMTRK94.Dat").c_str(), Path("lmtrk94.dat").c_str()), 0);
  EXPECT_EQ(Lumatrak({}).exit_code, 0);
  const RunResult both = Report("3/14/94", "3/15/94");
  EXPECT_EQ(both.exit_code, 0) << both.err;
  EXPECT_NE(both.out.find("7:7/7"), std::string::npos) << both.out;
  EXPECT_FALSE(Exists("LMTRK94.Dat"));
}

// Issue 11, item 3: two harvests of different stores share one request log.
TEST_F(IntegrityTest, TwoHarvestsAppendingToOneRequestLogLoseNoEntry) {
  TempDir logs;
  const std::string requests = logs / "FREQ.LST";
  std::string expected;
  std::vector<std::unique_ptr<TempDir>> stores;
  std::vector<std::string> logNames;
  for (int i = 0; i < 2; ++i) {
    std::vector<GeneratedDay> days;
    logNames.push_back(logs / ("mail" + std::to_string(i) + ".log"));
    WriteWholeFile(logNames[i], GenerateLog({.seed = 40u + i}, 3u << 20, &days));
    for (const GeneratedDay& day : days) {
      for (const std::string& entry : day.requestEntries) expected += entry + "\r\n";
    }
    stores.push_back(std::make_unique<TempDir>());
  }
  ASSERT_GT(expected.size(), 1000u);
  for (int round = 0; round < 3; ++round) {
    unlink(requests.c_str());
    std::vector<int> pids;
    for (int i = 0; i < 2; ++i) {
      std::filesystem::remove_all(stores[i]->path());
      std::filesystem::create_directory(stores[i]->path());
      RunOptions options = OptionsIn(*stores[i]);
      options.env["LUMATRAK_CLOCK_STEP_MS"] = "10000";  // every day a checkpoint: many appends
      std::vector<std::string> args = HarvestArgs(logNames[i]);
      args.push_back("-F" + requests);
      pids.push_back(StartBinary(LUMATRAK_BINARY, args, options, scratch_ / "out",
                                 scratch_ / ("err" + std::to_string(i))));
    }
    for (int pid : pids) {
      const RunResult r = Collect(pid, milliseconds(60000));
      EXPECT_EQ(r.exit_code, 0) << r.err;
    }
    const std::string got = ReadWholeFile(requests);
    ExpectNoLineLost(expected, got, "round " + std::to_string(round));
    EXPECT_EQ(got.size(), expected.size()) << "round " << round;
  }
}

// Issue 11, item 4: only a file that does not exist is passed over; one that
// is there but cannot be read stops the run, naming it.
TEST_F(IntegrityTest, InputsThatCannotBeReadStopTheRun) {
  OpenToEveryone();
  const struct {
    const char* file;
    const char* option;
    bool directory;  // a directory of that name, else a file nobody may read
    int error;
  } cases[] = {
      {"MQ.LOG", "-LMQ.LOG", false, EACCES},        {"Lumatrak.CFG", "-LMQ.LOG", false, EACCES},
      {"ONLY.LST", "-XONLY.LST", false, EACCES},    {"Lumatrak.CFG", "-LMQ.LOG", true, EISDIR},
      {"IGNORE.LST", "-IIGNORE.LST", true, EISDIR},
  };
  for (const auto& c : cases) {
    Write("MQ.LOG", kL1);
    Write("ONLY.LST", "1:1/1\r\n");
    Write("IGNORE.LST", "2:2/2\r\n");
    std::filesystem::remove_all(Path("Lumatrak.CFG"));
    if (c.directory) {
      std::filesystem::remove_all(Path(c.file));
      ASSERT_EQ(mkdir(Path(c.file).c_str(), 0755), 0);
    } else {
      if (!Exists(c.file)) Write(c.file, "MQ.LOG\r\n");
      ASSERT_EQ(chmod(Path(c.file).c_str(), 0), 0);
    }
    const RunResult r = Lumatrak({c.option, "-R", "3/1/94", "3/31/94"}, AsNobody());
    EXPECT_EQ(r.exit_code, c.error) << c.file << ": " << r.err;
    EXPECT_EQ(r.err.rfind(std::string("lumatrak: cannot open ") + c.file + ":", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "") << c.file;
    EXPECT_FALSE(Exists("LMTRK94.IDX")) << c.file;
    std::filesystem::remove_all(Path(c.file));
  }
}

// Issue 11, item 6: `-F` alone with standard output redirected to a file is
// forced to the disk like the request log it stands for.
TEST_F(IntegrityTest, RequestsOnStandardOutputThatIsAFileAreSynced) {
  if (system("strace -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  Write("MQ.LOG", kRequestDay);
  RunOptions options;
  options.directory = dir_.path();
  options.env["LUMATRAK_TODAY"] = "2024-06-01";
  options.env["ASAN_OPTIONS"] = "detect_leaks=0";  // the leak check cannot run under ptrace
  const RunResult r = RunBinary("/bin/sh",
                                {"-c", std::string("strace -f -qq -e trace=fsync -o trace.txt ") +
                                           LUMATRAK_BINARY + " -S- -F"},
                                options);
  if (r.exit_code != 0 && r.err.find("strace:") != std::string::npos) {
    GTEST_SKIP() << "strace may not trace here: " << r.err;
  }
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "2:2/2.0 requested A(5b) on 3/16/94\r\n");
  EXPECT_NE(Read("trace.txt").find("fsync(1)"), std::string::npos) << Read("trace.txt");
}

// Issue 11, item 7: a remote system's name with a Ctrl-Z in it, logged by
// the mailer, must not end the log for every later run.
TEST_F(IntegrityTest, ACtrlZInsideTheLogDoesNotEndIt) {
  const std::string log = std::string("03/14/94 09:59  Calling 1:1/1 (Evil\x1A") + "BBS)\r\n" +
                          kL1 + "03/14/94 10:01  \x1A\r\n" + kL2 + "\x1A\x1A\r\n\x1A";
  Write("MQ.LOG", log);
  const RunResult file = Lumatrak({"-R", "3/14/94", "3/15/94"});
  EXPECT_EQ(file.exit_code, 0) << file.err;
  EXPECT_NE(file.out.find("Systems Contacted - 2"), std::string::npos) << file.out;

  RunOptions input;
  input.input = log;
  ASSERT_EQ(unlink(Path("LMTRK94.IDX").c_str()), 0);
  const RunResult piped = Lumatrak({"-L", "-R", "3/14/94", "3/15/94"}, input);
  EXPECT_EQ(piped.out, file.out);
}

// Issue 11, item 8: a directory does not stand in for a file whose name
// differs from it only in case.
TEST_F(IntegrityTest, ADirectoryDoesNotHideTheFileNamed) {
  ASSERT_EQ(mkdir(Path("MQ.Log").c_str(), 0755), 0);
  Write("mq.log", kL1);
  const RunResult r = Lumatrak({"-LMq.log", "-R", "3/14/94", "3/14/94"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("1:1/1"), std::string::npos) << r.out;
}

// Issue 11, item 9: the harvest locks a file of the store, opened for
// writing (a lock on NFS needs that), and waits for whoever holds it.
TEST_F(IntegrityTest, HarvestWaitsForTheStoreLockFile) {
  Write("MQ.LOG", kL1);
  ASSERT_EQ(Lumatrak({}).exit_code, 0);
  ASSERT_TRUE(Exists("LMTRK.LCK"));
  Write("MQ.LOG", std::string(kL1) + kL2);
  const std::string index = Read("LMTRK94.IDX");
  int pid = 0;
  {
    HeldLock lock(Path("LMTRK.LCK"));
    pid = Start({"-S-"});
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_FALSE(Ended(pid)) << "the harvest did not wait for the lock";
    EXPECT_EQ(Read("LMTRK94.IDX"), index);
  }
  const RunResult r = Collect(pid, milliseconds(20000));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(Read("LMTRK94.IDX"), index);
  EXPECT_TRUE(Exists("LMTRK.LCK"));  // never removed
}

// Issue 11, item 10: a Ctrl-Z that is the first of the last 128 bytes.
TEST_F(IntegrityTest, RequestAfterACutCtrlZStartsALineOfItsOwn) {
  Write("FREQ.LST", "1:1/1.0 requested OLD(1b) on 3/1/94" + std::string(128, '\x1A'));
  Write("MQ.LOG", kRequestDay);
  ASSERT_EQ(Lumatrak({}).exit_code, 0);
  EXPECT_EQ(Read("FREQ.LST"),
            "1:1/1.0 requested OLD(1b) on 3/1/94\r\n"
            "2:2/2.0 requested A(5b) on 3/16/94\r\n");
}

// Issue 11, item 11: the message names the file as it is on the disk, and
// says "create" when the file was to be created.
TEST_F(IntegrityTest, MessageNamesTheResolvedFileAndSaysCreate) {
  OpenToEveryone();
  ASSERT_EQ(mkdir(Path("Sub").c_str(), 0555), 0);
  Write("MQ.LOG", kRequestDay);
  const RunResult r = Lumatrak({"-Fsub/freq.lst"}, AsNobody());
  EXPECT_EQ(r.exit_code, EACCES) << r.err;
  EXPECT_EQ(r.err.rfind("lumatrak: cannot create Sub/", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("(error 13)"), std::string::npos) << r.err;
}

// Issue 15, item 1: a stop repeats the requests of the days since the last
// checkpoint only. The test hook makes every day's end a checkpoint; the
// fourth index save fails (the first rename puts the new link figures file
// in place).
TEST_F(IntegrityTest, AStopRepeatsOnlyTheRequestsSinceTheLastCheckpoint) {
  std::string log;
  for (int day = 1; day <= 6; ++day) {
    const std::string date = "03/0" + std::to_string(day) + "/94 10:00  ";
    log += date + "1:1/" + std::to_string(day) + " connected\r\n" + date + "File(s) requested: F" +
           std::to_string(day) + "\r\n" + date + "Sending F" + std::to_string(day) + " (1b)\r\n";
  }
  Write("MQ.LOG", log);
  RunOptions stop;
  stop.env["LUMATRAK_CLOCK_STEP_MS"] = "10000";
  stop.env["LUMATRAK_FAULT"] = "rename:5:5";
  const RunResult stopped = Lumatrak({}, stop);
  ASSERT_EQ(stopped.exit_code, 5) << stopped.err;
  ExpectStoreWhole(dir_.path());
  const RunResult rerun = Lumatrak({"-R", "3/1/94", "3/31/94"});
  ASSERT_EQ(rerun.exit_code, 0) << rerun.err;
  EXPECT_NE(rerun.out.find("Systems Contacted - 6"), std::string::npos) << rerun.out;
  std::map<std::string, int> counts = LineCounts(Read("FREQ.LST"));
  for (int day = 1; day <= 6; ++day) {
    const std::string entry = "1:1/" + std::to_string(day) + ".0 requested F" +
                              std::to_string(day) + "(1b) on 3/" + std::to_string(day) + "/94\r";
    // Days 1 to 3 were saved by checkpoints; day 4's save failed after its
    // requests were on disk; days 5 and 6 were never reached.
    EXPECT_EQ(counts[entry], day == 4 ? 2 : 1) << entry;
  }
}

// Issue 15, item 2: a run with nothing new to store writes nothing, so it
// leaves every file as it was and works on a store it may only read.
TEST_F(IntegrityTest, RunWithNothingNewChangesNoFileAndWorksOnAReadOnlyStore) {
  Write("MQ.LOG", std::string(kL1) + kL2 + kRequestDay);
  ASSERT_EQ(Lumatrak({}).exit_code, 0);
  const RunResult reference = Report("3/1/94", "3/31/94");
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, entry.path().c_str(), old, 0), 0);
  }
  const auto before = Snapshot();
  const RunResult rerun = Lumatrak({"-R", "3/1/94", "3/31/94"});
  EXPECT_EQ(rerun.exit_code, 0) << rerun.err;
  EXPECT_EQ(rerun.out, reference.out);
  const auto after = Snapshot();
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [name, file] : before) {
    EXPECT_EQ(after.at(name).first, file.first) << name;
    EXPECT_TRUE(SameTime(after.at(name).second, file.second)) << name;
  }

  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    chmod(entry.path().c_str(), 0444);
  }
  ASSERT_EQ(chmod(dir_.path().c_str(), 0555), 0);
  const RunResult readOnly = Lumatrak({"-R", "3/1/94", "3/31/94"}, AsNobody());
  chmod(dir_.path().c_str(), 0755);
  EXPECT_EQ(readOnly.exit_code, 0) << readOnly.err;
  EXPECT_EQ(readOnly.out, reference.out);
}

TEST_F(IntegrityTest, LogWithoutADayToStoreCreatesNoFile) {
  Write("MQ.LOG", "03/15/94 10:00  no system today\r\n");
  const RunResult r = Lumatrak({});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                          std::filesystem::directory_iterator()),
            1);
}

// A run that stores nothing neither takes nor waits for the store's lock.
TEST_F(IntegrityTest, RunWithNothingNewDoesNotWaitForAHarvest) {
  Write("MQ.LOG", kL1);
  ASSERT_EQ(Lumatrak({}).exit_code, 0);
  HeldLock lock(Path("LMTRK.LCK"));
  HeldLock directory(dir_.path());  // where the lock used to be
  const int pid = Start({"-S-", "-R", "3/14/94", "3/14/94"});
  const RunResult r = Collect(pid, milliseconds(20000));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("1:1/1"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace lumatrak::testing
