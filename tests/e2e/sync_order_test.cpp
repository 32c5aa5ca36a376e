// What reaches the disk, and in which order, seen at the system calls of a
// real harvest (under strace): an index is replaced only once everything it
// names is on disk, and each replacement is made durable in the directory.
// No kill test can see a missing fsync; this one can.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e.h"
#include "text/text.h"

namespace lumatrak::testing {
namespace {

// Two years, traffic and requests on several days, a day after a year change.
constexpr char kLog[] =
    "12/30/93 10:00  1:234/56 connected\r\n"
    "12/30/93 10:00  TX -S: 500b, 00:03, 166 cps\r\n"
    "12/30/93 10:01  File(s) requested: FILES\r\n"
    "12/30/93 10:01  Sending FILES (2345b)\r\n"
    "12/31/93 11:00  2:502/123.4 connected\r\n"
    "12/31/93 11:00  RX -R: 70000b, 01:02:03, 19 cps\r\n"
    "01/01/94 09:00  1:1/1 connected\r\n"
    "01/01/94 09:05  File(s) requested: NODELIST\r\n"
    "01/01/94 09:05  Sending NODELIST (99b)\r\n"
    "01/02/94 12:00  1:234/56 connected\r\n"
    "01/02/94 12:00  TX -S: 1500000b, 10:00, 2500 cps\r\n";

// One traced call that succeeded: what it did and to which file.
struct Call {
  std::string name;  // fsync, write, rename...
  std::string path;  // the file of the descriptor, as strace shows it
  std::string from;  // a rename's two names
  std::string to;
  long result = 0;  // bytes written, for a write
};

std::string FindStrace() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = dir + "/strace";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Reads strace's lines ("pid name(args) = result"); failed calls are left out.
std::vector<Call> ParseTrace(const std::string& trace) {
  static const std::regex kLine(R"(^(?:\d+\s+)?(\w+)\((.*)\)\s+=\s+(-?\d+))");
  static const std::regex kDescriptor(R"(^\d+<([^>]*)>)");
  static const std::regex kQuoted(R"re("([^"]*)")re");
  std::vector<Call> calls;
  std::istringstream in(trace);
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, kLine) || std::stol(m[3]) < 0) continue;
    Call call{m[1], "", "", "", std::stol(m[3])};
    const std::string args = m[2];
    std::smatch fd;
    if (std::regex_search(args, fd, kDescriptor)) call.path = fd[1];
    std::vector<std::string> names;
    for (std::sregex_iterator it(args.begin(), args.end(), kQuoted), end; it != end; ++it) {
      names.push_back((*it)[1]);
    }
    if (call.name.starts_with("rename") && names.size() >= 2) {
      call.from = BaseName(names[0]);
      call.to = BaseName(names[1]);
    }
    calls.push_back(call);
  }
  return calls;
}

bool IsWrite(const std::string& name) {
  return name.starts_with("write") || name.starts_with("pwrite");
}
bool IsSync(const std::string& name) { return name == "fsync" || name == "fdatasync"; }

class SyncOrderTest : public E2eTest {};

TEST_F(SyncOrderTest, IndexIsReplacedOnlyOnceWhatItNamesIsOnDisk) {
  const std::string strace = FindStrace();
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  Write("MQ.LOG", kLog);
  RunOptions options;
  options.env["LUMATRAK_TODAY"] = "2024-06-01";
  // The leak checker stops the world with ptrace, which strace holds.
  options.env["ASAN_OPTIONS"] = "detect_leaks=0";
  options.directory = dir_.path();
  const RunResult r = RunBinary(strace,
                                {"-f", "-y", "-qq", "-s", "0", "-o", Path("trace.txt"), "-e",
                                 "trace=/^(fsync|fdatasync|rename|renameat|renameat2|write|"
                                 "writev|pwrite64|pwritev|pwritev2)$",
                                 LUMATRAK_BINARY, "-S-"},
                                options);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<Call> calls = ParseTrace(Read("trace.txt"));
  const std::string directory = std::filesystem::canonical(dir_.path()).string();

  // By name in upper case: bytes written so far, and whether some are not synced yet.
  std::map<std::string, long> written;
  std::map<std::string, bool> unsynced;
  // What had been written when each index was last replaced.
  std::map<std::string, std::map<std::string, long>> writtenAtLastReplace;
  bool directoryPending = false;
  for (const Call& call : calls) {
    const std::string file = UpperCase(BaseName(call.path));
    if (IsWrite(call.name)) {
      written[file] += call.result;
      unsynced[file] = true;
    } else if (IsSync(call.name) && call.path == directory) {
      directoryPending = false;
    } else if (IsSync(call.name)) {
      unsynced[file] = false;
    } else if (call.name.starts_with("rename")) {
      const std::string to = UpperCase(call.to);
      if (!to.starts_with("LMTRK") || !to.ends_with(".IDX")) continue;
      const std::string temporary = to + ".TMP";
      const std::string data = to.substr(0, to.size() - 4) + ".DAT";
      EXPECT_EQ(UpperCase(call.from), temporary);
      EXPECT_TRUE(written[temporary] > 0 && !unsynced[temporary])
          << to << ": the new index is not synced before it replaces the old";
      EXPECT_FALSE(unsynced[data]) << to << ": records it names are not synced";
      EXPECT_FALSE(unsynced["FREQ.LST"]) << to << ": requests of its days are not synced";
      EXPECT_FALSE(directoryPending) << to << ": the replacement before it is not synced";
      directoryPending = true;
      writtenAtLastReplace[to] = written;
      written[temporary] = 0;
    }
  }
  EXPECT_FALSE(directoryPending) << "the last replacement is not synced in the directory";

  // The index a year ends with names all its days: their records, and the
  // requests of those days and of the year before, were written before it.
  const std::string requests93 = "1:234/56.0 requested FILES(2345b) on 12/30/93\r\n";
  const std::string requests94 = "1:1/1.0 requested NODELIST(99b) on 1/1/94\r\n";
  ASSERT_EQ(Read("FREQ.LST"), requests93 + requests94);
  ASSERT_EQ(Read("LMTRK93.Dat").size(), 2u * 27);
  ASSERT_EQ(Read("LMTRK94.Dat").size(), 2u * 27);
  auto& at93 = writtenAtLastReplace["LMTRK93.IDX"];
  auto& at94 = writtenAtLastReplace["LMTRK94.IDX"];
  EXPECT_GE(at93["LMTRK93.DAT"], 2 * 27);
  EXPECT_GE(at93["FREQ.LST"], static_cast<long>(requests93.size()));
  EXPECT_GE(at94["LMTRK94.DAT"], 2 * 27);
  EXPECT_GE(at94["FREQ.LST"], static_cast<long>(requests93.size() + requests94.size()));
}

// A collector that reads *.prom files must never see a part of one: the
// feed is written under another name, synced, and renamed over the old.
TEST_F(SyncOrderTest, MonitoringFeedIsRenamedIntoPlaceOnceSynced) {
  const std::string strace = FindStrace();
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  Write("MQ.LOG", kLog);
  Write("lumatrak.prom", "old\n");
  RunOptions options;
  options.env["LUMATRAK_TODAY"] = "2024-06-01";
  options.env["ASAN_OPTIONS"] = "detect_leaks=0";
  options.directory = dir_.path();
  const RunResult r = RunBinary(strace,
                                {"-f", "-y", "-qq", "-s", "0", "-o", Path("trace.txt"), "-e",
                                 "trace=/^(fsync|fdatasync|rename|renameat|renameat2|write|"
                                 "writev|pwrite64|pwritev|pwritev2)$",
                                 LUMATRAK_BINARY, "-S-", "--prometheus=lumatrak.prom"},
                                options);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string directory = std::filesystem::canonical(dir_.path()).string();
  std::map<std::string, long> written;
  std::map<std::string, bool> unsynced;
  int renames = 0;
  bool directorySynced = false;
  for (const Call& call : ParseTrace(Read("trace.txt"))) {
    const std::string file = BaseName(call.path);
    if (IsWrite(call.name)) {
      written[file] += call.result;
      unsynced[file] = true;
    } else if (IsSync(call.name) && call.path == directory) {
      directorySynced = renames > 0;
    } else if (IsSync(call.name)) {
      unsynced[file] = false;
    } else if (call.name.starts_with("rename") && call.to == "lumatrak.prom") {
      ++renames;
      EXPECT_FALSE(call.from.ends_with(".prom")) << call.from;
      EXPECT_TRUE(call.from.starts_with("lumatrak.prom.")) << call.from;
      EXPECT_GT(written[call.from], 0) << call.from;
      EXPECT_FALSE(unsynced[call.from]) << call.from << " is not synced before the rename";
    }
  }
  EXPECT_EQ(renames, 1);
  EXPECT_TRUE(directorySynced) << "the rename is not synced in the directory";
  EXPECT_TRUE(Read("lumatrak.prom").starts_with("# HELP "));
}

}  // namespace
}  // namespace lumatrak::testing
