// Two real binkd nodes on loopback move files both ways, with a wrong
// password, a session cut in the middle of a file and a call to a port where
// nothing listens among the calls; the harvest of both logs must book on
// each system the sizes of the files moved, and its sessions, failures,
// unanswered calls and files as the test made them.
// binkd comes from Debian's package (installed by .ci/run); without it the
// test is skipped. Every process the test starts leads a group of its own and
// is stopped by its pid; every wait is bounded.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e.h"
#include "e2e/stored_links.h"
#include "platform/name_resolution.h"
#include "store/day_record.h"
#include "store/format.h"
#include "store/year_index.h"
#include "support/process_group.h"

namespace lumatrak::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kBinkd[] = "/usr/sbin/binkd";
constexpr char kAddressA[] = "2:5020/1@fidonet";
constexpr char kAddressB[] = "2:5020/2@fidonet";
constexpr char kAddressNobody[] = "2:5020/3@fidonet";  // on a port where nothing listens
constexpr double kStepSeconds = 30;

// What the store holds for each system, summed over every stored day.
struct Totals {
  int64_t sent = 0;
  int64_t received = 0;
  int64_t sendSeconds = 0;
  int64_t receiveSeconds = 0;
};

std::map<std::string, Totals> StoredTotals(const std::string& dir) {
  std::map<std::string, Totals> totals;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.size() < 9 || !EqualsIgnoringCase(name.substr(0, 5), "LMTRK") ||
        !EqualsIgnoringCase(name.substr(name.size() - 4), ".IDX")) {
      continue;
    }
    const std::string index = ReadWholeFile(entry.path().string());
    const std::string data =
        ReadWholeFile((entry.path().parent_path() / (name.substr(0, name.size() - 4) + ".Dat")));
    const YearIndex year = YearIndex::Decode(reinterpret_cast<const uint8_t*>(index.data()));
    for (int month = 1; month <= kMonths; ++month) {
      for (int day = 1; day <= kDaysPerMonth; ++day) {
        const IndexEntry e = year.At(month, day);
        for (int32_t r = e.first; r >= 1 && r <= e.last; ++r) {
          const DayRecord record = DayRecord::Decode(
              reinterpret_cast<const uint8_t*>(data.data() + (r - 1) * kDayRecordSize));
          Totals& t = totals[std::to_string(record.address.zone) + ":" +
                             std::to_string(record.address.net) + "/" +
                             std::to_string(record.address.node)];
          t.sent += static_cast<int64_t>(record.bytesSent.Truncated());
          t.received += static_cast<int64_t>(record.bytesReceived.Truncated());
          t.sendSeconds += record.sendSeconds;
          t.receiveSeconds += record.receiveSeconds;
        }
      }
    }
  }
  return totals;
}

// A date `days` from now, as LUMATRAK_TODAY takes it.
std::string DateFromNow(int days) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_mday += days;
  local.tm_hour = 12;
  local.tm_isdst = -1;
  std::mktime(&local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// One binkd node in a directory of its own.
struct Node {
  std::string dir;
  std::string address;
  int port;

  std::string Path(const std::string& name) const { return dir + "/" + name; }

  // The node's configuration, from the sample in Debian's package: its
  // link to `peer` with `password`, the peer's files taken from the file box.
  void Configure(const std::string& name, const Node& peer, const std::string& password,
                 const std::string& linkFlags = "") const {
    std::string config;
    config += "log " + Path("binkd.log") + "\n";
    config += "loglevel 4\nconlog 0\n";
    config += "domain fidonet " + Path("outb") + " 2\n";
    config += "address " + address + "\n";
    config += "sysname \"Node " + address + "\"\nlocation \"Test\"\nsysop \"Tester\"\n";
    config += "nodeinfo 115200,TCP,BINKP\n";
    config += "listen 127.0.0.1:" + std::to_string(port) + "\n";
    config += "pid-file " + Path("binkd.pid") + "\n";
    config += "inbound " + Path("inb") + "\ninbound-nonsecure " + Path("inb") + "\n";
    config += "temp-inbound " + Path("tmp") + "\n";
    config += "try 1\nhold 0\n";
    config += "node " + peer.address + " " + linkFlags + " 127.0.0.1:" + std::to_string(peer.port) +
              " " + password + " c " + Path("box") + "\n";
    WriteWholeFile(Path(name), config);
  }

  void Make() const {
    for (const char* sub : {"outb", "inb", "tmp", "box"}) fs::create_directories(Path(sub));
  }

  void Offer(const std::string& name, size_t bytes) const {
    std::string content(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i) content[i] = static_cast<char>((i * 7919 + 13) % 251);
    WriteWholeFile(Path("box/" + name), content);
  }

  // A call's busy and hold marks are the node's own spool: a killed session
  // leaves its busy marks, and a failed one a hold, which would stop the
  // next call.
  void ClearMarks() const {
    for (const auto& entry : fs::directory_iterator(Path("outb"))) {
      const std::string ext = entry.path().extension().string();
      if (ext == ".bsy" || ext == ".csy" || ext == ".hld" || ext == ".try") fs::remove(entry);
    }
  }

  uintmax_t Received(const std::string& name) const {
    std::error_code ignored;
    const uintmax_t size = fs::file_size(Path("inb/" + name), ignored);
    return ignored ? 0 : size;
  }
};

class BinkdE2eTest : public E2eTest {
 protected:
  void SetUp() override {
    if (!fs::exists(kBinkd)) {
      GTEST_SKIP() << "binkd is not installed (Debian package binkd); .ci/run installs it";
    }
    a_ = {dir_ / "a", kAddressA, FreeLoopbackPort()};
    b_ = {dir_ / "b", kAddressB, FreeLoopbackPort()};
    a_.Make();
    b_.Make();
    a_.Configure("binkd.cfg", b_, "secret");
    a_.Configure("wrong.cfg", b_, "guessed");
    a_.Configure("slow.cfg", b_, "secret", "-bw 300k");  // a file takes seconds
    b_.Configure("binkd.cfg", a_, "secret");
    fs::create_directories(a_.Path("box3"));
    WriteWholeFile(a_.Path("binkd.cfg"),
                   ReadWholeFile(a_.Path("binkd.cfg")) + "node " + kAddressNobody + " 127.0.0.1:" +
                       std::to_string(FreeLoopbackPort()) + " secret c " + a_.Path("box3") + "\n");
  }

  // A calls B once, with the configuration named, and the call ends.
  void Poll(const std::string& config) {
    a_.ClearMarks();
    ProcessGroup poll(kBinkd, {"-p", "-P", kAddressB, a_.Path(config)}, {}, a_.Path("poll.out"));
    const std::optional<int> code = poll.WaitForExit(kStepSeconds);
    ASSERT_TRUE(code.has_value()) << "the call with " << config << " did not end";
    EXPECT_EQ(*code, 0) << ReadWholeFile(a_.Path("poll.out.err"));
  }

  Node a_;
  Node b_;
};

TEST_F(BinkdE2eTest, HarvestBooksTheSizesOfTheFilesMoved) {
  ProcessGroup server(kBinkd, {"-s", b_.Path("binkd.cfg")}, {}, b_.Path("server.out"));
  ASSERT_TRUE(WaitUntil(
      [&] { return ReadWholeFile(b_.Path("binkd.log")).find("listen on") != std::string::npos; },
      kStepSeconds))
      << "binkd did not start listening";

  // Files both ways.
  a_.Offer("a1.pkt", 12345);
  a_.Offer("a2.zip", 70000);
  b_.Offer("b1.pkt", 5000);
  Poll("binkd.cfg");
  ASSERT_EQ(b_.Received("a1.pkt"), 12345u);
  ASSERT_EQ(b_.Received("a2.zip"), 70000u);
  ASSERT_EQ(a_.Received("b1.pkt"), 5000u);

  // A wrong password moves nothing.
  a_.Offer("never.pkt", 3000);
  Poll("wrong.cfg");
  ASSERT_EQ(b_.Received("never.pkt"), 0u);
  fs::remove(a_.Path("box/never.pkt"));

  // A session cut in the middle of a file: killed once part of it arrived.
  a_.Offer("big.zip", 1500000);
  {
    a_.ClearMarks();
    ProcessGroup poll(kBinkd, {"-p", "-P", kAddressB, a_.Path("slow.cfg")}, {},
                      a_.Path("poll.out"));
    const bool partial = WaitUntil(
        [&] {
          for (const auto& entry : fs::directory_iterator(b_.Path("tmp"))) {
            if (entry.is_regular_file() && entry.file_size() > 100000) return true;
          }
          return false;
        },
        kStepSeconds);
    ASSERT_TRUE(partial) << "no part of the file arrived";
    ASSERT_TRUE(poll.Stop(SIGKILL, kStepSeconds).has_value());
  }
  ASSERT_EQ(b_.Received("big.zip"), 0u);
  ASSERT_TRUE(WaitUntil(
      [&] { return ReadWholeFile(b_.Path("binkd.log")).find("interrupted") != std::string::npos; },
      kStepSeconds));

  // The next call resumes it, and B has a file for A too.
  b_.Offer("b2.tic", 2222);
  Poll("binkd.cfg");
  ASSERT_EQ(b_.Received("big.zip"), 1500000u);
  ASSERT_EQ(a_.Received("b2.tic"), 2222u);
  ASSERT_TRUE(server.Stop(SIGTERM, kStepSeconds).has_value());

  // Last, when nothing is left for B: a call that finds nobody.
  {
    a_.ClearMarks();
    ProcessGroup poll(kBinkd, {"-p", "-P", kAddressNobody, a_.Path("binkd.cfg")}, {},
                      a_.Path("poll.out"));
    ASSERT_TRUE(poll.WaitForExit(kStepSeconds).has_value()) << "the call to nobody did not end";
  }

  // Both logs into one store; their lines are today's, so the harvest runs
  // as if two days later.
  RunOptions options;
  options.env["LUMATRAK_TODAY"] = DateFromNow(2);
  const RunResult harvest =
      Run({"-S-", "--log=" + a_.Path("binkd.log"), "--log=" + b_.Path("binkd.log")}, options);
  ASSERT_EQ(harvest.exit_code, 0) << harvest.err;
  const std::map<std::string, Totals> totals = StoredTotals(dir_.path());
  const int64_t fromA = 12345 + 70000 + 1500000;
  const int64_t fromB = 5000 + 2222;
  // The system called in vain is listed with no traffic.
  ASSERT_EQ(totals.size(), 3u);
  EXPECT_EQ(totals.at("2:5020/3").sent + totals.at("2:5020/3").received, 0);
  // A's log books its peer B, B's log its peer A.
  const Totals& b = totals.at("2:5020/2");
  const Totals& a = totals.at("2:5020/1");
  EXPECT_EQ(b.sent, fromA);
  EXPECT_EQ(b.received, fromB);
  EXPECT_EQ(a.sent, fromB);
  EXPECT_EQ(a.received, fromA);
  // Every file counts at least a second, and none took a minute.
  EXPECT_GE(b.sendSeconds, 3);
  EXPECT_GE(a.receiveSeconds, 3);
  EXPECT_LT(b.sendSeconds, 60);
  EXPECT_EQ(ReadWholeFile(Path("FREQ.LST")), "");

  // The links, summed over the days (the calls may straddle midnight).
  std::map<std::string, LinkFigures> links;
  for (const auto& [key, figures] : StoredLinkFigures(dir_.path())) {
    EXPECT_EQ(figures.known, LinkFigures::kAll) << key;
    links[key.substr(key.find(' ') + 1)].Add(figures);
  }
  ASSERT_EQ(links.size(), 3u);
  // A's log: its calls to B. The killed call left no done line and books
  // nothing of itself; its file counts once, with the call that resumed it.
  LinkFigures toB = links.at("2:5020/2.0");
  EXPECT_EQ(toB.sessionsOutOk, 2u);
  EXPECT_EQ(toB.sessionsOutFailed, 1u);
  EXPECT_EQ(toB.failedPassword, 1u);
  EXPECT_EQ(toB.contacts, 3u);
  EXPECT_EQ(toB.filesSent, 3u);
  EXPECT_EQ(toB.filesReceived, 2u);
  EXPECT_LT(toB.secondsOnline, 60u);
  toB.sessionsOutOk = toB.sessionsOutFailed = toB.failedPassword = toB.contacts = 0;
  toB.filesSent = toB.filesReceived = toB.secondsOnline = 0;
  EXPECT_EQ(toB, LinkFigures{LinkFigures::kAll}) << "no other figure";
  // B's log: the same calls answered; the killed one ended failed.
  LinkFigures answeredA = links.at("2:5020/1.0");
  EXPECT_EQ(answeredA.sessionsInOk, 2u);
  EXPECT_EQ(answeredA.sessionsInFailed, 2u);
  EXPECT_EQ(answeredA.failedPassword, 1u);
  EXPECT_EQ(answeredA.failedOther, 1u);
  EXPECT_EQ(answeredA.contacts, 4u);
  EXPECT_EQ(answeredA.filesSent, 2u);
  EXPECT_EQ(answeredA.filesReceived, 3u);
  EXPECT_LT(answeredA.secondsOnline, 60u);
  answeredA.sessionsInOk = answeredA.sessionsInFailed = answeredA.failedPassword =
      answeredA.failedOther = 0;
  answeredA.contacts = answeredA.filesSent = answeredA.filesReceived = answeredA.secondsOnline = 0;
  EXPECT_EQ(answeredA, LinkFigures{LinkFigures::kAll}) << "no other figure";
  LinkFigures nobody;
  nobody.known = LinkFigures::kAll;
  nobody.callsUnanswered = 1;
  EXPECT_EQ(links.at("2:5020/3.0"), nobody);

  // The same figures in the outputs: the CSV's rows add up to them, and
  // --sessions shows their sums.
  const RunResult report =
      Run({"-S-", "-R", "-FNONE", "--sessions", "--csv=links.csv", DateFromNow(-1), DateFromNow(1)},
          options);
  ASSERT_EQ(report.exit_code, 0) << report.err;
  std::map<std::string, std::vector<uint64_t>> csv;  // the eight columns, by address
  std::istringstream rows(ReadWholeFile(Path("links.csv")));
  std::string row;
  std::getline(rows, row);  // the header
  while (std::getline(rows, row)) {
    std::vector<std::string> fields;
    std::istringstream split(row.substr(0, row.find('\r')));
    for (std::string field; std::getline(split, field, ',');) fields.push_back(field);
    ASSERT_EQ(fields.size(), 14u) << row;  // every figure known: none empty
    std::vector<uint64_t>& sums = csv[fields[1]];
    sums.resize(8);
    for (size_t i = 0; i < 8; ++i) sums[i] += std::stoull(fields[6 + i]);
  }
  for (const auto& [address, f] : links) {
    const std::vector<uint64_t> figures = {f.sessionsInOk,      f.sessionsInFailed, f.sessionsOutOk,
                                           f.sessionsOutFailed, f.callsUnanswered,  f.filesSent,
                                           f.filesReceived,     f.secondsOnline};
    EXPECT_EQ(csv.at(address), figures) << address;
    // "2:5020/2.0" is shown "2:5020/2" in the table, its words in column order.
    const std::string shown = address.substr(0, address.size() - 2);
    const size_t line =
        report.out.find("\r\n" + shown + " ", report.out.find("Sessions, calls and files"));
    ASSERT_NE(line, std::string::npos) << report.out;
    std::istringstream words(
        report.out.substr(line + 2, report.out.find('\r', line + 2) - line - 2));
    std::vector<std::string> shownWords;
    for (std::string word; words >> word;) shownWords.push_back(word);
    char online[16];
    std::snprintf(online, sizeof online, "%02u:%02u", f.secondsOnline / 60, f.secondsOnline % 60);
    const std::vector<std::string> expected = {shown,
                                               std::to_string(f.sessionsInOk),
                                               std::to_string(f.sessionsInFailed),
                                               std::to_string(f.sessionsOutOk),
                                               std::to_string(f.sessionsOutFailed),
                                               std::to_string(f.callsUnanswered),
                                               std::to_string(f.filesSent),
                                               std::to_string(f.filesReceived),
                                               online,
                                               std::to_string(f.failedRefused),
                                               std::to_string(f.failedTimedOut),
                                               std::to_string(f.failedPassword),
                                               std::to_string(f.failedOther)};
    EXPECT_EQ(shownWords, expected) << report.out;
  }
}

}  // namespace
}  // namespace lumatrak::testing
