#include "harvest/binkd/binkd_sessions.h"

namespace lumatrak {
namespace {

constexpr int64_t kSecondsPerDay = 86400;
// No session lasts this long: one begun before it was killed.
constexpr int64_t kStaleSeconds = 2 * kSecondsPerDay;

// Days from 1 Mar of year 0, for the distance between two dates.
int64_t DayCount(const BinkdDay& date) {
  const int64_t month = date.day.month;
  const int64_t year = date.year - (month <= 2 ? 1 : 0);
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + date.day.day - 1;
  return era * 146097 + yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
}

}  // namespace

size_t BinkdSessions::SlotOf(uint32_t pid) const {
  // Fibonacci hashing spreads the near-consecutive pids of a busy log.
  const size_t mask = slots_.size() - 1;
  size_t at = static_cast<size_t>((pid * 2654435769u) >> 8) & mask;
  while (slots_[at].used && slots_[at].pid != pid) at = (at + 1) & mask;
  return at;
}

BinkdSessions::Open* BinkdSessions::Find(uint32_t pid) {
  Slot& slot = slots_[SlotOf(pid)];
  return slot.used ? &slot.session : nullptr;
}

void BinkdSessions::Close(uint32_t pid) {
  const size_t mask = slots_.size() - 1;
  size_t hole = SlotOf(pid);
  if (!slots_[hole].used) return;
  --count_;
  // Shift back the entries after the hole that probed past it, so that no
  // lookup stops early at an empty slot.
  for (size_t at = (hole + 1) & mask; slots_[at].used; at = (at + 1) & mask) {
    const size_t home = static_cast<size_t>((slots_[at].pid * 2654435769u) >> 8) & mask;
    if (((at - home) & mask) >= ((at - hole) & mask)) {
      slots_[hole] = slots_[at];
      hole = at;
    }
  }
  slots_[hole].used = false;
}

void BinkdSessions::MakeRoom(int64_t now) {
  // Killed sessions stay open until their pid begins anew, which may be
  // never: those gone stale are dropped here, so a log of years keeps the
  // table as small as the sessions open at once. Rebuilt at most a quarter
  // full, so the rebuilds cost O(1) a session.
  std::vector<Slot> old;
  old.swap(slots_);
  size_t kept = 0;
  for (const Slot& slot : old) {
    if (slot.used && slot.session.firstSecond >= now - kStaleSeconds) ++kept;
  }
  size_t size = 16;
  while ((kept + 1) * 4 > size) size *= 2;
  slots_.assign(size, Slot{});
  count_ = 0;
  for (const Slot& slot : old) {
    if (!slot.used || slot.session.firstSecond < now - kStaleSeconds) continue;
    slots_[SlotOf(slot.pid)] = slot;
    ++count_;
  }
}

BinkdSessions::Open& BinkdSessions::Begin(uint32_t pid, int64_t second) {
  // A process that begins anew left no done line: it was killed, and its
  // session books nothing.
  if (Find(pid) == nullptr && (count_ + 1) * 2 > slots_.size()) MakeRoom(second);
  Slot& slot = slots_[SlotOf(pid)];
  if (!slot.used) ++count_;
  slot.used = true;
  slot.pid = pid;
  slot.session = Open{};
  slot.session.firstSecond = second;
  return slot.session;
}

SessionOutcome BinkdSessions::Feed(uint32_t pid, const BinkdDay& day, int32_t secondOfDay,
                                   const SessionEvent& event) {
  // Only a session's first line and its done line need the time.
  // The day's count is kept: a day's lines come one after another.
  const auto secondOf = [this, &day, secondOfDay] {
    if (!(countedDay_ == day)) {
      countedDay_ = day;
      dayCount_ = DayCount(day);
    }
    return dayCount_ * kSecondsPerDay + secondOfDay;
  };
  Open* session = Find(pid);
  switch (event.kind) {
    case SessionEventKind::kCallTo:
      Begin(pid, secondOf()).called = event.address;
      return {};
    case SessionEventKind::kStart:
      // An outgoing session goes on from its call.
      if (session == nullptr || session->started) session = &Begin(pid, secondOf());
      session->started = true;
      session->direction = event.direction;
      return {};
    case SessionEventKind::kConnectionFailed: {
      UnansweredCall call;
      call.address = event.address;
      if (!call.address && session != nullptr) call.address = session->called;
      call.reason = event.reason;
      call.day = day;
      Close(pid);
      return call;
    }
    case SessionEventKind::kFailure:
      if (session != nullptr && session->reason == FailureReason::kNone) {
        session->reason = event.reason;
      }
      return {};
    case SessionEventKind::kNone:
      return {};
    default:
      break;
  }
  // The lines inside a session: a log that begins in the middle of one has
  // its start in the log before, and the session counts from its first line
  // here.
  if (session == nullptr) session = &Begin(pid, secondOf());
  switch (event.kind) {
    case SessionEventKind::kAddress:
      if (!session->address) session->address = event.address;
      return {};
    case SessionEventKind::kSent:
      ++session->filesSent;
      return {};
    case SessionEventKind::kReceived:
      ++session->filesReceived;
      return {};
    default:
      break;
  }
  // The done line.
  FinishedSession done;
  done.address = session->address ? session->address : event.address;
  done.direction =
      session->direction != SessionDirection::kUnknown ? session->direction : event.direction;
  done.ok = event.ok;
  done.reason = event.ok ? FailureReason::kNone
                         : (session->reason == FailureReason::kNone ? FailureReason::kOther
                                                                    : session->reason);
  done.filesSent = session->filesSent;
  done.filesReceived = session->filesReceived;
  done.bytesSent = event.bytesSent;
  done.bytesReceived = event.bytesReceived;
  // A clock set back makes no negative time.
  const int64_t second = secondOf();
  done.secondsOnline = second > session->firstSecond ? second - session->firstSecond : 0;
  done.day = day;
  Close(pid);
  return done;
}

}  // namespace lumatrak
