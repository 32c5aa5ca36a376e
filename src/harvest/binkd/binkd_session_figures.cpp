#include "harvest/binkd/binkd_session_figures.h"

#include <limits>

namespace lumatrak {
namespace {

void BookFinished(const FinishedSession& session, DayLinks& links) {
  if (!session.address) return;
  LinkFigures more;
  more.contacts = 1;
  // Only an outgoing session names its direction "to"; one that never said
  // is answered, as binkd calls out only with a call line.
  const bool out = session.direction == SessionDirection::kOutgoing;
  if (session.ok) {
    (out ? more.sessionsOutOk : more.sessionsInOk) = 1;
  } else {
    (out ? more.sessionsOutFailed : more.sessionsInFailed) = 1;
    switch (session.reason) {
      case FailureReason::kRefused:
        more.failedRefused = 1;
        break;
      case FailureReason::kTimedOut:
        more.failedTimedOut = 1;
        break;
      case FailureReason::kPassword:
        more.failedPassword = 1;
        break;
      default:
        more.failedOther = 1;
        break;
    }
  }
  constexpr int64_t kMaxSeconds = std::numeric_limits<uint32_t>::max();
  more.secondsOnline = static_cast<uint32_t>(
      session.secondsOnline > kMaxSeconds ? kMaxSeconds : session.secondsOnline);
  links.sessions[*session.address].Add(more);
}

}  // namespace

void BookSessionOutcome(const SessionOutcome& outcome, DayLinks& links) {
  if (const auto* finished = std::get_if<FinishedSession>(&outcome)) {
    BookFinished(*finished, links);
  } else if (const auto* call = std::get_if<UnansweredCall>(&outcome)) {
    if (!call->address) return;
    LinkFigures more;
    more.callsUnanswered = 1;
    links.sessions[*call->address].Add(more);
  }
}

}  // namespace lumatrak
