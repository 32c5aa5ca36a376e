#pragma once

#include <cstdint>

#include "store/link_figures.h"

namespace lumatrak {

// Link figures summed over many days (a system's range, or all systems'
// day), in 64 bits: a day's figures are 32-bit, and a busy link over years
// must not wrap or saturate. Only the groups a day knows are added from it,
// so days stored before the figures were kept leave the sums alone; a group
// is known when any added day knows it.
struct LinkSums {
  uint8_t known = 0;  // LinkFigures' group bits
  uint64_t contacts = 0;
  uint64_t sessionsInOk = 0;
  uint64_t sessionsInFailed = 0;
  uint64_t sessionsOutOk = 0;
  uint64_t sessionsOutFailed = 0;
  uint64_t callsUnanswered = 0;
  uint64_t filesSent = 0;
  uint64_t filesReceived = 0;
  uint64_t secondsOnline = 0;
  uint64_t failedRefused = 0;
  uint64_t failedTimedOut = 0;
  uint64_t failedPassword = 0;
  uint64_t failedOther = 0;

  bool Knows(uint8_t group) const { return (known & group) == group; }
  uint64_t sessionsOk() const { return sessionsInOk + sessionsOutOk; }
  uint64_t sessionsFailed() const { return sessionsInFailed + sessionsOutFailed; }

  void Add(const LinkFigures& day);
  void Add(const LinkSums& other);

  friend bool operator==(const LinkSums&, const LinkSums&) = default;
};

}  // namespace lumatrak
