#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "harvest/binkd/binkd_calendar.h"
#include "harvest/binkd/binkd_session_line.h"
#include "store/node_address.h"

namespace lumatrak {

// One session that binkd ended with a done line.
struct FinishedSession {
  // The first address the other side named that reads, else the done
  // line's; nullopt when neither reads ("done (?, failed, ...)" of a
  // session that never learned who called).
  std::optional<NodeAddress> address;
  SessionDirection direction = SessionDirection::kUnknown;
  bool ok = false;
  // kNone for an OK session; else the class of the session's first marked
  // line, kOther when it has none.
  FailureReason reason = FailureReason::kNone;
  uint32_t filesSent = 0;  // one per "sent:" line
  uint32_t filesReceived = 0;
  uint64_t bytesSent = 0;  // as the done line gives them
  uint64_t bytesReceived = 0;
  int64_t secondsOnline = 0;  // from the session's first line to its done line
  BinkdDay day;               // of the done line

  friend bool operator==(const FinishedSession&, const FinishedSession&) = default;
};

// A call that found nobody: "connection to ADDRESS failed: ...".
struct UnansweredCall {
  std::optional<NodeAddress> address;  // the failed line's, else the call's
  FailureReason reason = FailureReason::kOther;
  BinkdDay day;

  friend bool operator==(const UnansweredCall&, const UnansweredCall&) = default;
};

using SessionOutcome = std::variant<std::monostate, FinishedSession, UnansweredCall>;

// Follows the sessions of a binkd log line by line. Concurrent sessions
// interleave, each in a process of its own, so what is open is kept by
// process id until its done line.
class BinkdSessions {
 public:
  // Takes the event of the next line, of process `pid`, dated `day` at
  // `secondOfDay`. Returns the session that a done line ends, or the call
  // that a connection failure ends, else nothing.
  SessionOutcome Feed(uint32_t pid, const BinkdDay& day, int32_t secondOfDay,
                      const SessionEvent& event);

  // Whether the open session of `pid` knows its address already: a further
  // "addr:" line then changes nothing, and need not be read.
  bool Named(uint32_t pid) const {
    const Slot& slot = slots_[SlotOf(pid)];
    return slot.used && slot.session.address.has_value();
  }

  // Sessions begun and not yet done.
  size_t open() const { return count_; }

 private:
  struct Open {
    int64_t firstSecond = 0;  // seconds from 1 Jan of year 0 to the first line
    std::optional<NodeAddress> called;
    std::optional<NodeAddress> address;
    SessionDirection direction = SessionDirection::kUnknown;
    bool started = false;  // its "incoming/outgoing session" line was read
    FailureReason reason = FailureReason::kNone;
    uint32_t filesSent = 0;
    uint32_t filesReceived = 0;
  };

  Open& Begin(uint32_t pid, int64_t second);
  Open* Find(uint32_t pid);
  void Close(uint32_t pid);
  size_t SlotOf(uint32_t pid) const;
  // Drops the sessions gone stale by `now` and sizes the table for the rest
  // and one more.
  void MakeRoom(int64_t now);

  struct Slot {
    bool used = false;
    uint32_t pid = 0;
    Open session;
  };

  // Few sessions are open at once: a flat table probed in place, kept at
  // most half full, costs far less than a node-based map on every line.
  // Killed sessions stay open till they go stale, so it must not slow down
  // as they pile up.
  std::vector<Slot> slots_ = std::vector<Slot>(16);
  size_t count_ = 0;
  // The day of the last time taken, and its days from 1 Mar of year 0.
  BinkdDay countedDay_{-1, {}};
  int64_t dayCount_ = 0;
};

}  // namespace lumatrak
