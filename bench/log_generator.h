#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "split_mix.h"
#include "store/node_address.h"
#include "text/date.h"

namespace lumatrak {

struct LogGeneratorOptions {
  uint64_t seed = 1;
  CalendarDate firstDay{1993, 12, 28};
  int systemCount = 400;     // remote systems the node talks to
  int sessionsPerDay = 120;  // on average; each day varies by up to half of it
  bool undatedLines = true;  // restarts, modem notes and blank lines between dated ones
  // A hub's busy log: sessions of an address line and one or two transfer
  // lines only, so most lines are transfers and the system changes every
  // two or three lines.
  bool dense = false;
  // binkd only: now and then a file whose name (the remote's choice) takes
  // its lines past what a reader keeps of them whole, up to a few kilobytes.
  bool longFileNames = false;
};

// What the harvest must store for one system on one day.
struct ExpectedTotals {
  int64_t bytesSent = 0;
  int64_t bytesReceived = 0;
  int64_t sendSeconds = 0;
  int64_t receiveSeconds = 0;
  friend bool operator==(const ExpectedTotals&, const ExpectedTotals&) = default;
};

// One generated day: its systems' totals and the file-request entries it
// yields when it is harvested.
struct GeneratedDay {
  DateTriple date;
  std::map<NodeAddress, ExpectedTotals> systems;
  std::vector<std::string> requestEntries;  // without line ends
};

// A seeded mailer log, day after day across month and year ends: calls and
// answers, address lines, "-S: " and "-R: " lines (now and then one with a
// "." that the harvest must ignore), file requests with their follow-ups,
// lines that only look like addresses, and undated lines. Lines end in CR LF.
class LogGenerator {
 public:
  explicit LogGenerator(const LogGeneratorOptions& options = {});

  // Appends the next day's lines to *out and says what they hold.
  GeneratedDay AppendDay(std::string* out);

 private:
  struct System {
    NodeAddress address;
    std::string addressText;
    std::string name;
  };

  uint64_t Below(uint64_t n) { return random_.Below(n); }
  void Line(std::string* out, int minute, std::string_view text);
  void Session(std::string* out, int minute, GeneratedDay* day);
  void DenseSession(std::string* out, int minute, GeneratedDay* day);
  void Request(std::string* out, int minute, const System& system, GeneratedDay* day);
  void Transfer(std::string* out, int minute, int speed, bool sent, ExpectedTotals* totals);
  void Advance();

  LogGeneratorOptions options_;
  SplitMix64 random_;
  CalendarDate day_;
  std::vector<System> systems_;
  std::string prefix_;
  std::string text_;
};

// Generated days until the text holds at least `bytes`; the days' contents
// go to *days when it is given.
std::string GenerateLog(const LogGeneratorOptions& options, size_t bytes,
                        std::vector<GeneratedDay>* days = nullptr);

}  // namespace lumatrak
