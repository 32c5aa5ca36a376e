#pragma once

#include <optional>
#include <string>

#include "harvest/day_parse.h"

namespace lumatrak {

// What each harvested day hands on to the next, settled in the order the
// days are stored: only then is the day before known, whichever thread
// parsed it. The system selected last runs on across midnight; a request
// pending at the end of a day is followed up by the next harvested line.
class DayHandOn {
 public:
  // Settles what the day before hands on to `parsed`: a request it left
  // pending, followed up by this day's first line.
  void ContinueFromDayBefore(ParsedDay& parsed);

 private:
  // The same as the days are stored, after the last one stored, and the
  // request left pending then.
  std::optional<NodeAddress> storedCarry_;
  std::optional<std::string> storedPending_;
};

}  // namespace lumatrak
