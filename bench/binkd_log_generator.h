#pragma once

#include <cstddef>
#include <cstdint>
#include <queue>
#include <string>
#include <vector>

#include "log_generator.h"
#include "split_mix.h"

namespace lumatrak {

// A seeded binkd log, day after day across month and year ends: a process
// per session, so the lines of concurrent sessions interleave; incoming and
// outgoing calls, refused calls, wrong passwords and sessions killed in the
// middle of a file; sessions that run past midnight, and now and then a line
// of the day before written just after the first line of the new day (as
// concurrent processes do). Lines end in LF. Each day's GeneratedDay says
// what the harvest must store for it: every transfer line is booked on the
// day of the line before it when it comes late, and requests are none.
class BinkdLogGenerator {
 public:
  explicit BinkdLogGenerator(const LogGeneratorOptions& options = {});

  // Appends the next day's lines to *out and says what they hold.
  GeneratedDay AppendDay(std::string* out);

 private:
  struct System {
    std::string address;  // with the domain
    NodeAddress node;
  };
  // One line waiting for its time; lines of one time keep their order.
  struct Pending {
    int64_t time;  // seconds since the first day began
    uint64_t order;
    std::string text;  // after the time: " [pid] message"
    char mark;
    bool transfer;
    bool lists;  // a done line or a call that found nobody: `node` is one of its day's
    bool sent;
    NodeAddress node;
    int64_t bytes;
    int64_t seconds;
    bool operator>(const Pending& other) const {
      return time != other.time ? time > other.time : order > other.order;
    }
  };

  uint64_t Below(uint64_t n) { return random_.Below(n); }
  void Push(int64_t time, char mark, int pid, std::string message,
            const NodeAddress* lists = nullptr);
  void PushTransfer(int64_t time, int pid, bool sent, const System& system, int64_t bytes,
                    int64_t seconds, const std::string& name);
  void Session(int64_t start);
  void Emit(const Pending& line, std::string* out, GeneratedDay* day);
  std::string Stamp(int64_t time) const;

  LogGeneratorOptions options_;
  SplitMix64 random_;
  std::vector<System> systems_;
  std::vector<CalendarDate> dates_;  // of each day generated so far
  int64_t dayIndex_ = 0;             // of the day AppendDay makes next
  int pid_ = 4000;
  int managerPid_ = 3999;
  uint64_t order_ = 0;
  std::priority_queue<Pending, std::vector<Pending>, std::greater<>> pending_;
  std::vector<Pending> late_;  // last lines of the day before, written late
};

// Generated binkd days until the text holds at least `bytes`.
std::string GenerateBinkdLog(const LogGeneratorOptions& options, size_t bytes,
                             std::vector<GeneratedDay>* days = nullptr);

}  // namespace lumatrak
