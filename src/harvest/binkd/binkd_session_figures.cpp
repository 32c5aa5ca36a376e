#include "harvest/binkd/binkd_session_figures.h"

#include <limits>

namespace lumatrak {
namespace {

// Counts grow one at a time, and saturate rather than wrap.
void Count(uint32_t& figure, uint32_t more = 1) {
  figure = more > std::numeric_limits<uint32_t>::max() - figure
               ? std::numeric_limits<uint32_t>::max()
               : figure + more;
}

void BookFinished(const FinishedSession& session, DayLinks& links) {
  if (!session.address) return;
  LinkFigures& f = links.Of(*session.address);
  Count(f.contacts);
  // Only an outgoing session names its direction "to"; one that never said
  // is answered, as binkd calls out only with a call line.
  const bool out = session.direction == SessionDirection::kOutgoing;
  if (session.ok) {
    Count(out ? f.sessionsOutOk : f.sessionsInOk);
  } else {
    Count(out ? f.sessionsOutFailed : f.sessionsInFailed);
    switch (session.reason) {
      case FailureReason::kRefused:
        Count(f.failedRefused);
        break;
      case FailureReason::kTimedOut:
        Count(f.failedTimedOut);
        break;
      case FailureReason::kPassword:
        Count(f.failedPassword);
        break;
      default:
        Count(f.failedOther);
        break;
    }
  }
  constexpr int64_t kMaxSeconds = std::numeric_limits<uint32_t>::max();
  Count(f.secondsOnline,
        static_cast<uint32_t>(session.secondsOnline > kMaxSeconds ? kMaxSeconds
                                                                  : session.secondsOnline));
}

}  // namespace

void BookSessionOutcome(const SessionOutcome& outcome, DayLinks& links) {
  if (const auto* finished = std::get_if<FinishedSession>(&outcome)) {
    BookFinished(*finished, links);
  } else if (const auto* call = std::get_if<UnansweredCall>(&outcome)) {
    if (call->address) Count(links.Of(*call->address).callsUnanswered);
  }
}

}  // namespace lumatrak
