#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "store/node_address.h"

namespace lumatrak {

// Why a session or a call failed, as its `?` and `!` lines tell it.
enum class FailureReason : uint8_t {
  kNone,
  kRefused,   // refused or unreachable: nobody to talk to
  kTimedOut,  // the other side fell silent
  kPassword,  // a wrong password, or another authentication fault
  kOther,
};

enum class SessionDirection : uint8_t { kUnknown, kIncoming, kOutgoing };

enum class SessionEventKind : uint8_t {
  kNone,              // a line that tells nothing about a session
  kStart,             // "incoming session with HOST", "outgoing session with HOST:PORT"
  kCallTo,            // "call to ADDRESS"
  kAddress,           // "addr: ADDRESS", one line per address the other side names
  kDone,              // "done (to|from ADDRESS, OK|failed, S/R: f/f (b/b bytes))"
  kConnectionFailed,  // "connection to ADDRESS failed: REASON"
  kFailure,           // any other line marked `?` or `!`
  kSent,              // "sent: ..."
  kReceived,          // "rcvd: ..."
};

// What one line's message says about the session of its process. The views
// point into the message.
struct SessionEvent {
  SessionEventKind kind = SessionEventKind::kNone;
  // kStart: the peer's host as written, possibly empty; kCallTo, kAddress,
  // kDone, kConnectionFailed: the address as written ("2:5020/2@fidonet",
  // or "?" in a done line that never learned it).
  std::string_view text;
  // `text` read as a node address, its domain dropped; nullopt when it does
  // not read.
  std::optional<NodeAddress> address;
  SessionDirection direction = SessionDirection::kUnknown;  // kStart, kDone
  bool ok = false;                                          // kDone
  // kConnectionFailed, kFailure: the reason as written and its class.
  std::string_view reasonText;
  FailureReason reason = FailureReason::kNone;
  // kDone: binkd's own count of the session's files and bytes.
  uint32_t filesSent = 0;
  uint32_t filesReceived = 0;
  uint64_t bytesSent = 0;
  uint64_t bytesReceived = 0;
};

// Classifies the message of a line whose mark (the line's first character:
// ' ', '-', '+', '?' or '!') is `mark`. A message that starts as a session
// line but does not read on (a cut or garbled done line) is kNone, or for a
// marked line kFailure. A session that knows its address already needs
// none from its done line: without `doneAddress` a done line's address is
// left unread (nullopt), its text still set.
SessionEvent ReadSessionEvent(char mark, std::string_view message, bool doneAddress = true);

// The class of a failure's text, by the words binkd uses.
FailureReason ClassifyFailure(std::string_view reasonText);

// The process id in the "[pid] " of a line whose stamp ReadBinkdStamp has
// read; nullopt when it is not a number of up to 9 digits.
std::optional<uint32_t> BinkdProcessId(std::string_view stampedLine);

}  // namespace lumatrak
