/*
 * Settles what crosses midnight, one stored day at a time: the system selected last and a request
 * still waiting for its next line. Calls must follow the order in which the days are stored, as
 * each replaces the carried system with what its own day leaves.
 */
#include "harvest/day_hand_on.h"

#include <algorithm>
#include <utility>

#include "harvest/file_request.h"

namespace lumatrak {

void DayHandOn::ContinueFromDayBefore(ParsedDay& parsed) {
  const std::optional<NodeAddress> carried =
      parsed.carryIn.known ? parsed.carryIn.address : storedCarry_;
  // A day that leaves no known system passes on the one it was given.
  storedCarry_ = parsed.carryOut.known ? parsed.carryOut.address : carried;
  if (parsed.afterDayPassedOver) storedPending_.reset();
  if (!parsed.readsRequests) return;  // a binkd day: a pending request waits on
  const std::optional<std::string> pending = std::exchange(storedPending_, parsed.pendingOut);
  if (!pending || !carried) return;
  HarvestState state;
  state.currentDay = parsed.day;
  state.requestPending = true;
  state.requestedText = *pending;
  if (!FollowUpMatches(parsed.firstLineText, state)) return;
  parsed.entries.insert(0, FollowUpEntry(parsed.firstLineText, state, *carried));
  // The request's system is one of the day's, if only by it.
  const auto at = std::lower_bound(
      parsed.records.begin(), parsed.records.end(), *carried,
      [](const DayRecord& record, const NodeAddress& address) { return record.address < address; });
  if (at == parsed.records.end() || at->address != *carried) {
    DayRecord record;
    record.address = *carried;
    // The figures go first: inserting into records invalidates `at`, which gives the offset for
    // both.
    parsed.figures.insert(parsed.figures.begin() + (at - parsed.records.begin()), LinkFigures());
    parsed.records.insert(at, record);
  }
}

}  // namespace lumatrak
