// Sessions followed through binkd's log: those of two real test nodes
// (tests/harvest/binkd_sessions), and small logs of interleaved, killed and
// midnight-crossing sessions.
#include "harvest/binkd_sessions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "harvest/binkd_stamp.h"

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

}  // namespace
}  // namespace lumatrak
