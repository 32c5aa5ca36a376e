/*
 * Adds link figures group by group into running sums, with one template serving both overloads of
 * Add so that days and sums follow the same rules.
 */
#include "report/link_sums.h"

namespace lumatrak {
namespace {

// The groups of both kinds of figures, added field by field; `from` may be
// LinkFigures or LinkSums.
template <typename From>
void AddGroups(LinkSums& to, const From& from) {
  // The tests below read from.known, not to.known: a day without the files group adds nothing to
  // filesSent even when the sum already knows files, and the merged bit stays set.
  to.known |= from.known;
  if ((from.known & LinkFigures::kContacts) != 0) to.contacts += from.contacts;
  if ((from.known & LinkFigures::kSessions) != 0) {
    to.sessionsInOk += from.sessionsInOk;
    to.sessionsInFailed += from.sessionsInFailed;
    to.sessionsOutOk += from.sessionsOutOk;
    to.sessionsOutFailed += from.sessionsOutFailed;
    to.callsUnanswered += from.callsUnanswered;
    to.failedRefused += from.failedRefused;
    to.failedTimedOut += from.failedTimedOut;
    to.failedPassword += from.failedPassword;
    to.failedOther += from.failedOther;
  }
  if ((from.known & LinkFigures::kFiles) != 0) {
    to.filesSent += from.filesSent;
    to.filesReceived += from.filesReceived;
  }
  if ((from.known & LinkFigures::kOnline) != 0) to.secondsOnline += from.secondsOnline;
}

}  // namespace

void LinkSums::Add(const LinkFigures& day) { AddGroups(*this, day); }

void LinkSums::Add(const LinkSums& other) { AddGroups(*this, other); }

}  // namespace lumatrak
