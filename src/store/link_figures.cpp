/*
 * Sums link figures over days or systems, field by field, so a count added to LinkFigures needs
 * its own line in Add.
 */
#include "store/link_figures.h"

#include <limits>

namespace lumatrak {
namespace {

void AddCount(uint32_t& to, uint32_t more) {
  // Comparing with the room left avoids a sum that could wrap: at 4294967290 the room is 5, so
  // adding 10 gives 4294967295.
  const uint32_t room = std::numeric_limits<uint32_t>::max() - to;
  to = more > room ? std::numeric_limits<uint32_t>::max() : to + more;
}

}  // namespace

void LinkFigures::Add(const LinkFigures& other) {
  // Bits join: contacts and files (5) with sessions (2) give 7.
  known |= other.known;
  AddCount(contacts, other.contacts);
  AddCount(sessionsInOk, other.sessionsInOk);
  AddCount(sessionsInFailed, other.sessionsInFailed);
  AddCount(sessionsOutOk, other.sessionsOutOk);
  AddCount(sessionsOutFailed, other.sessionsOutFailed);
  AddCount(callsUnanswered, other.callsUnanswered);
  AddCount(filesSent, other.filesSent);
  AddCount(filesReceived, other.filesReceived);
  AddCount(secondsOnline, other.secondsOnline);
  AddCount(failedRefused, other.failedRefused);
  AddCount(failedTimedOut, other.failedTimedOut);
  AddCount(failedPassword, other.failedPassword);
  AddCount(failedOther, other.failedOther);
}

}  // namespace lumatrak
