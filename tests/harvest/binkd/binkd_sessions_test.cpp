// Sessions followed through binkd's log: those of two real test nodes
// (tests/harvest/binkd_sessions), and small logs of interleaved, killed and
// midnight-crossing sessions.
#include "harvest/binkd/binkd_sessions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "harvest/binkd/binkd_stamp.h"

namespace lumatrak {
namespace {

using Direction = SessionDirection;
using Reason = FailureReason;

constexpr NodeAddress kA{2, 5020, 1, 0};
constexpr NodeAddress kB{2, 5020, 2, 0};
constexpr int64_t kYear = 2026;

// Every outcome of a log's lines, in order; its lines are dated in `year`.
std::vector<SessionOutcome> Track(const std::vector<std::string>& lines, int64_t year = kYear,
                                  size_t* leftOpen = nullptr) {
  BinkdSessions sessions;
  std::vector<SessionOutcome> outcomes;
  MonthDay last;
  for (const std::string& line : lines) {
    BinkdStamp stamp;
    if (!ReadBinkdStamp(line, &stamp)) continue;
    const std::optional<uint32_t> pid = BinkdProcessId(line);
    if (!pid) continue;
    if (last.month == 12 && stamp.date.month == 1) ++year;
    last = stamp.date;
    SessionOutcome outcome = sessions.Feed(*pid, BinkdDay{year, stamp.date}, stamp.secondOfDay,
                                           ReadSessionEvent(line[0], BinkdMessage(line)));
    if (!std::holds_alternative<std::monostate>(outcome)) outcomes.push_back(outcome);
  }
  if (leftOpen != nullptr) *leftOpen = sessions.open();
  return outcomes;
}

std::vector<std::string> ReadLines(const std::string& name) {
  std::ifstream in(std::string(BINKD_SESSION_LOGS) + "/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

constexpr BinkdDay kDec18{kYear, {12, 18}};

FinishedSession Session(NodeAddress address, Direction direction, bool ok, Reason reason,
                        uint32_t filesSent, uint32_t filesReceived, uint64_t bytesSent,
                        uint64_t bytesReceived, int64_t seconds, BinkdDay day = kDec18) {
  FinishedSession s;
  s.address = address;
  s.direction = direction;
  s.ok = ok;
  s.reason = reason;
  s.filesSent = filesSent;
  s.filesReceived = filesReceived;
  s.bytesSent = bytesSent;
  s.bytesReceived = bytesReceived;
  s.secondsOnline = seconds;
  s.day = day;
  return s;
}

UnansweredCall Unanswered(NodeAddress address, Reason reason, BinkdDay day = kDec18) {
  return UnansweredCall{address, reason, day};
}

constexpr Direction kOut = Direction::kOutgoing;
constexpr Direction kIn = Direction::kIncoming;

// A calls B: files both ways, a wrong password, a port where nothing
// listens (while an earlier poll of B goes on), a call nobody answers, a
// call killed in the middle of a file, and the call that resumes it.
TEST(BinkdSessionsTest, CallerLogsOfTheTestNodes) {
  for (const char* name : {"a-level4.log", "a-level6.log"}) {
    size_t leftOpen = 0;
    const std::vector<SessionOutcome> outcomes = Track(ReadLines(name), kYear, &leftOpen);
    const std::vector<SessionOutcome> expected = {
        Session(kB, kOut, true, Reason::kNone, 2, 1, 82345, 5000, 0),
        Session(kB, kOut, false, Reason::kPassword, 0, 0, 0, 0, 0),
        Unanswered({2, 5020, 3, 0}, Reason::kRefused),
        Session(kB, kOut, true, Reason::kNone, 0, 0, 0, 0, 0),
        // No addr: line; the done line names it.
        Session({2, 5020, 4, 0}, kOut, false, Reason::kTimedOut, 0, 0, 0, 0, 3),
        // The killed call books nothing.
        Session(kB, kOut, true, Reason::kNone, 1, 1, 1500000, 2222, 0),
    };
    EXPECT_EQ(outcomes, expected) << name;
    EXPECT_EQ(leftOpen, 1u) << name << ": the killed call";
  }
}

TEST(BinkdSessionsTest, AnswererLogsOfTheTestNodes) {
  const struct {
    const char* name;
    int64_t killedSeconds;  // the cut session ran for this long
  } logs[] = {{"b-level4.log", 1}, {"b-level6.log", 2}};
  for (const auto& log : logs) {
    size_t leftOpen = 0;
    const std::vector<SessionOutcome> outcomes = Track(ReadLines(log.name), kYear, &leftOpen);
    const std::vector<SessionOutcome> expected = {
        Session(kA, kIn, true, Reason::kNone, 1, 2, 5000, 82345, 0),
        Session(kA, kIn, false, Reason::kPassword, 0, 0, 0, 0, 0),
        Session(kA, kIn, true, Reason::kNone, 0, 0, 0, 0, 0),
        // The caller killed in the middle of a file: the line after the done
        // line ("receiving ... interrupted") belongs to no session.
        Session(kA, kIn, false, Reason::kOther, 0, 0, 0, 0, log.killedSeconds),
        Session(kA, kIn, true, Reason::kNone, 1, 1, 2222, 1500000, 0),
    };
    EXPECT_EQ(outcomes, expected) << log.name;
    EXPECT_EQ(leftOpen, 0u) << log.name;
  }
}

struct SmallLog {
  const char* what;
  std::vector<std::string> lines;
  std::vector<SessionOutcome> expected;
  int64_t year = kYear;
};

TEST(BinkdSessionsTest, SmallLogs) {
  const SmallLog logs[] = {
      {"sessions of two processes interleave",
       {
           "+ 18 Dec 10:00:00 [11] incoming session with 10.0.0.1",
           "+ 18 Dec 10:00:01 [12] call to 2:5020/2@fidonet",
           "+ 18 Dec 10:00:02 [11] addr: 2:5020/1@fidonet",
           "+ 18 Dec 10:00:03 [12] outgoing session with 10.0.0.2:24554",
           "+ 18 Dec 10:00:04 [12] addr: 2:5020/2@fidonet",
           "+ 18 Dec 10:00:05 [11] rcvd: a.pkt (10, 10.00 CPS, 2:5020/1@fidonet)",
           "+ 18 Dec 10:00:06 [12] sent: b.pkt (20, 20.00 CPS, 2:5020/2@fidonet)",
           "? 18 Dec 10:00:07 [11] rerror: Bad password",
           "+ 18 Dec 10:00:08 [12] sent: c.pkt (30, 30.00 CPS, 2:5020/2@fidonet)",
           "+ 18 Dec 10:00:09 [11] done (from 2:5020/1@fidonet, failed, S/R: 0/1 (0/10 bytes))",
           "+ 18 Dec 10:00:10 [12] done (to 2:5020/2@fidonet, OK, S/R: 2/0 (50/0 bytes))",
       },
       {Session(kA, kIn, false, Reason::kPassword, 0, 1, 0, 10, 9),
        Session(kB, kOut, true, Reason::kNone, 2, 0, 50, 0, 9)}},
      {"a process that begins anew was killed: its first session books nothing",
       {
           "+ 18 Dec 10:00:00 [11] incoming session with 10.0.0.1",
           "+ 18 Dec 10:00:01 [11] addr: 2:5020/9@fidonet",
           "+ 18 Dec 10:00:02 [11] rcvd: a.pkt (10, 10.00 CPS, 2:5020/9@fidonet)",
           "+ 18 Dec 10:05:00 [11] incoming session with 10.0.0.1",
           "+ 18 Dec 10:05:01 [11] addr: 2:5020/1@fidonet",
           "+ 18 Dec 10:05:02 [11] done (from 2:5020/1@fidonet, OK, S/R: 0/0 (0/0 bytes))",
           "+ 18 Dec 10:06:00 [11] call to 2:5020/9@fidonet",
           "+ 18 Dec 10:07:00 [11] call to 2:5020/2@fidonet",
           "+ 18 Dec 10:07:01 [11] outgoing session with 10.0.0.2:24554",
           "+ 18 Dec 10:07:03 [11] done (to 2:5020/2@fidonet, OK, S/R: 0/0 (0/0 bytes))",
       },
       {Session(kA, kIn, true, Reason::kNone, 0, 0, 0, 0, 2),
        Session(kB, kOut, true, Reason::kNone, 0, 0, 0, 0, 3)}},
      {"a session across midnight counts on, and is booked on the day of its end",
       {
           "+ 31 Dec 23:59:50 [11] call to 2:5020/2@fidonet",
           "+ 31 Dec 23:59:51 [11] outgoing session with 10.0.0.2:24554",
           "+ 01 Jan 00:00:10 [11] done (to 2:5020/2@fidonet, OK, S/R: 0/0 (0/0 bytes))",
       },
       {Session(kB, kOut, true, Reason::kNone, 0, 0, 0, 0, 20, {kYear + 1, {1, 1}})}},
      {"a session of days",
       {
           "+ 28 Feb 12:00:00 [11] incoming session with 10.0.0.1",
           "+ 01 Mar 12:00:01 [11] done (from 2:5020/1@fidonet, OK, S/R: 0/0 (0/0 bytes))",
       },
       {Session(kA, kIn, true, Reason::kNone, 0, 0, 0, 0, 2 * 86400 + 1, {2024, {3, 1}})},
       2024},
      {"a clock set back makes no time",
       {
           "+ 18 Dec 10:00:00 [11] incoming session with 10.0.0.1",
           "+ 18 Dec 09:59:00 [11] done (from 2:5020/1@fidonet, OK, S/R: 0/0 (0/0 bytes))",
       },
       {Session(kA, kIn, true, Reason::kNone, 0, 0, 0, 0, 0)}},
      {"a log that begins in the middle of a session counts it from its first line",
       {
           "+ 18 Dec 00:00:05 [11] rcvd: a.pkt (10, 10.00 CPS, 2:5020/1@fidonet)",
           "+ 18 Dec 00:00:07 [11] done (from 2:5020/1@fidonet, OK, S/R: 0/1 (0/10 bytes))",
           "+ 18 Dec 00:00:09 [12] done (to 2:5020/2@fidonet, failed, S/R: 0/0 (0/0 bytes))",
       },
       {Session(kA, kIn, true, Reason::kNone, 0, 1, 0, 10, 2),
        Session(kB, kOut, false, Reason::kOther, 0, 0, 0, 0, 0)}},
      {"the first address that reads names the system; a session that never learned one has "
       "none",
       {
           "+ 18 Dec 10:00:00 [11] incoming session with 10.0.0.1",
           "+ 18 Dec 10:00:01 [11] addr: 2:5020/70000@fidonet",
           "+ 18 Dec 10:00:01 [11] addr: 2:5020/1.3@fidonet",
           "+ 18 Dec 10:00:01 [11] addr: 1:1/1@fidonet",
           "+ 18 Dec 10:00:02 [11] done (from 1:1/1@fidonet, OK, S/R: 0/0 (0/0 bytes))",
           "+ 18 Dec 10:00:03 [12] incoming session with 10.0.0.1",
           "? 18 Dec 10:00:04 [12] got M_BSY: Secure AKA 2:5020/1@fidonet busy",
           "+ 18 Dec 10:00:05 [12] done (?, failed, S/R: 0/0 (0/0 bytes))",
       },
       {Session({2, 5020, 1, 3}, kIn, true, Reason::kNone, 0, 0, 0, 0, 2),
        [] {
          FinishedSession s = Session(kA, kIn, false, Reason::kOther, 0, 0, 0, 0, 2);
          s.address = std::nullopt;
          return s;
        }()}},
      {"the first marked line gives the reason; an OK session has none",
       {
           "+ 18 Dec 10:00:00 [11] call to 2:5020/2@fidonet",
           "+ 18 Dec 10:00:01 [11] outgoing session with 10.0.0.2:24554",
           "? 18 Dec 10:00:02 [11] timeout!",
           "? 18 Dec 10:00:03 [11] rerror: Bad password",
           "+ 18 Dec 10:00:04 [11] done (to 2:5020/2@fidonet, failed, S/R: 0/0 (0/0 bytes))",
           "? 18 Dec 10:00:05 [11] error unlinking `/outb/139c0002.bsy'",
           "+ 18 Dec 10:01:00 [11] call to 2:5020/2@fidonet",
           "? 18 Dec 10:01:01 [11] file not found",
           "+ 18 Dec 10:01:04 [11] done (to 2:5020/2@fidonet, OK, S/R: 0/0 (0/0 bytes))",
       },
       {Session(kB, kOut, false, Reason::kTimedOut, 0, 0, 0, 0, 4),
        Session(kB, kOut, true, Reason::kNone, 0, 0, 0, 0, 4)}},
      {"calls that found nobody",
       {
           "+ 18 Dec 10:00:00 [11] call to 2:5020/3@fidonet",
           "? 18 Dec 10:00:21 [11] connection to 2:5020/3@fidonet failed: Connection timed out",
           "+ 18 Dec 10:01:00 [12] call to 2:5020/4@fidonet",
           "? 18 Dec 10:01:01 [12] connection to somewhere failed: Network is unreachable",
           "? 18 Dec 10:01:02 [12] connection to x failed: Host is down",
           "+ 18 Dec 10:01:03 [12] done (to 2:5020/4@fidonet, OK, S/R: 0/0 (0/0 bytes))",
       },
       {Unanswered({2, 5020, 3, 0}, Reason::kTimedOut),
        Unanswered({2, 5020, 4, 0}, Reason::kRefused),
        UnansweredCall{std::nullopt, Reason::kOther, kDec18},
        Session({2, 5020, 4, 0}, Direction::kOutgoing, true, Reason::kNone, 0, 0, 0, 0, 0)}},
  };
  for (const SmallLog& log : logs) {
    size_t leftOpen = 0;
    EXPECT_EQ(Track(log.lines, log.year, &leftOpen), log.expected) << log.what;
    EXPECT_EQ(leftOpen, 0u) << log.what;
  }
}

// Killed sessions stay open till they go stale, and pids come back. With hundreds
// open, sessions closed in an order other than begun must each still find
// their own lines: a closed one must not hide the ones placed after it.
TEST(BinkdSessionsTest, ManyOpenSessionsKeepTheirOwnLines) {
  BinkdSessions sessions;
  constexpr uint32_t kOpen = 600;
  // Pids a stride apart, as a busy machine's are, to crowd the same slots.
  const auto pidOf = [](uint32_t i) { return 1000 + i * 256; };
  const auto addressOf = [](uint32_t i) {
    return NodeAddress{2, 5020, static_cast<uint16_t>(i), 0};
  };
  const auto feed = [&](uint32_t i, SessionEventKind kind, int32_t second) {
    SessionEvent event;
    event.kind = kind;
    event.ok = true;
    if (kind == SessionEventKind::kAddress) event.address = addressOf(i);
    return sessions.Feed(pidOf(i), kDec18, second, event);
  };
  for (uint32_t i = 0; i < kOpen; ++i) {
    feed(i, SessionEventKind::kAddress, static_cast<int32_t>(i));
  }
  EXPECT_EQ(sessions.open(), kOpen);
  // Every other one ends, from the last begun back.
  for (uint32_t i = kOpen; i-- > 0;) {
    if (i % 2 != 0) continue;
    const SessionOutcome outcome = feed(i, SessionEventKind::kDone, 50000);
    const auto* done = std::get_if<FinishedSession>(&outcome);
    ASSERT_NE(done, nullptr) << i;
    EXPECT_EQ(done->address, addressOf(i)) << i;
    EXPECT_EQ(done->secondsOnline, 50000 - static_cast<int64_t>(i)) << i;
  }
  EXPECT_EQ(sessions.open(), kOpen / 2);
  // The rest end with the first lines they had.
  for (uint32_t i = 1; i < kOpen; i += 2) {
    const SessionOutcome outcome = feed(i, SessionEventKind::kDone, 60000);
    const auto* done = std::get_if<FinishedSession>(&outcome);
    ASSERT_NE(done, nullptr) << i;
    EXPECT_EQ(done->address, addressOf(i)) << i;
    EXPECT_EQ(done->secondsOnline, 60000 - static_cast<int64_t>(i)) << i;
  }
  EXPECT_EQ(sessions.open(), 0u);
}

// A log of years whose killed sessions never see their pid again: those
// begun more than two days before a new one are dropped, so what is kept
// stays as small as what is open at once.
TEST(BinkdSessionsTest, KilledSessionsGoStale) {
  BinkdSessions sessions;
  SessionEvent start;
  start.kind = SessionEventKind::kStart;
  start.direction = SessionDirection::kIncoming;
  size_t most = 0;
  uint32_t pid = 1;
  // Ten thousand killed sessions an hour apart, about 14 months.
  for (int hour = 0; hour < 10000; ++hour, ++pid) {
    // Days of 28-day months, so that every date is a calendar's.
    const int d = hour / 24;
    const BinkdDay at{kYear + 1 + d / (12 * 28),
                      {static_cast<uint8_t>(1 + d / 28 % 12), static_cast<uint8_t>(1 + d % 28)}};
    sessions.Feed(pid, at, 100 + (hour % 24) * 3600, start);
    most = std::max(most, sessions.open());
  }
  EXPECT_LT(most, 300u);
}

// The session of a long night: begun one day, done the next, within the
// two days, is not dropped however many others begin meanwhile.
TEST(BinkdSessionsTest, ALongSessionIsNotStale) {
  BinkdSessions sessions;
  SessionEvent start;
  start.kind = SessionEventKind::kStart;
  start.direction = SessionDirection::kOutgoing;
  SessionEvent address;
  address.kind = SessionEventKind::kAddress;
  address.address = NodeAddress{2, 5020, 7, 0};
  sessions.Feed(1, kDec18, 80000, start);
  sessions.Feed(1, kDec18, 80000, address);
  const BinkdDay dec19{kYear, {12, 19}};
  for (uint32_t pid = 2; pid < 2000; ++pid) sessions.Feed(pid, dec19, 70000, start);
  SessionEvent done;
  done.kind = SessionEventKind::kDone;
  done.ok = true;
  const SessionOutcome outcome = sessions.Feed(1, dec19, 80000, done);
  const auto* finished = std::get_if<FinishedSession>(&outcome);
  ASSERT_NE(finished, nullptr);
  EXPECT_EQ(finished->address, (NodeAddress{2, 5020, 7, 0}));
  EXPECT_EQ(finished->secondsOnline, 86400);
}

}  // namespace
}  // namespace lumatrak
