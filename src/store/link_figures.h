#pragma once

#include <cstdint>

namespace lumatrak {

// What one system's links did on one day, beside its traffic: sessions,
// failures, calls that found nobody, files and time online. A log tells
// only some of it (the classic log shows contacts and files, not who
// called or how a session ended), so each group says whether it is known;
// a figure of a group not known is empty in every output, not zero.
struct LinkFigures {
  // Groups of figures, as bits of `known`.
  static constexpr uint8_t kContacts = 1;  // contacts
  static constexpr uint8_t kSessions = 2;  // sessions*, callsUnanswered, failed*
  static constexpr uint8_t kFiles = 4;     // filesSent, filesReceived
  static constexpr uint8_t kOnline = 8;    // secondsOnline
  static constexpr uint8_t kAll = kContacts | kSessions | kFiles | kOnline;

  uint8_t known = 0;  // 0: nothing known (a day stored before these were kept)

  // Sessions of any kind: binkd's sessions that ended, or the classic log's
  // address lines.
  uint32_t contacts = 0;
  uint32_t sessionsInOk = 0;
  uint32_t sessionsInFailed = 0;
  uint32_t sessionsOutOk = 0;
  uint32_t sessionsOutFailed = 0;
  uint32_t callsUnanswered = 0;  // calls out that found nobody: no session came about
  uint32_t filesSent = 0;
  uint32_t filesReceived = 0;
  uint32_t secondsOnline = 0;  // from each session's first line to its end
  // The failed sessions (in and out) by the class of their reason; they add
  // up to sessionsInFailed + sessionsOutFailed.
  uint32_t failedRefused = 0;  // refused or unreachable
  uint32_t failedTimedOut = 0;
  uint32_t failedPassword = 0;  // a wrong password or another authentication fault
  uint32_t failedOther = 0;

  bool Knows(uint8_t group) const { return (known & group) == group; }

  // Adds another day's (or system's) figures; a group is known when it is
  // known in either. Counts saturate rather than wrap.
  void Add(const LinkFigures& other);

  friend bool operator==(const LinkFigures&, const LinkFigures&) = default;
};

}  // namespace lumatrak
