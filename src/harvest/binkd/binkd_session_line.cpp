#include "harvest/binkd/binkd_session_line.h"

#include <cstring>

#include "harvest/address_scan.h"
#include "harvest/digit_scan.h"
#include "harvest/skip_word.h"

namespace lumatrak {
namespace {

constexpr int kMaxCountDigits = 9;   // fits 32 bits
constexpr int kMaxBytesDigits = 18;  // fits 64 bits

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A done line's figures have the line's start before them: a run of fewer
// than eight digits is found and read eight bytes at once.
bool Digits(std::string_view* text, int maxDigits, uint64_t* value) {
  const char* p = text->data();
  if (text->size() >= 8) {
    const int n = LeadingDigits8(p);
    if (n < 8 && n <= maxDigits) {
      *value = n == 0 ? 0 : DigitsBefore(p + n, static_cast<size_t>(n));
      text->remove_prefix(static_cast<size_t>(n));
      return n > 0;
    }
  }
  // Counted in locals: stores through the pointers, which might alias the
  // view, cost a load and a store per digit.
  const char* const end = p + text->size();
  uint64_t v = 0;
  int count = 0;
  while (p < end && IsDigit(*p)) {
    if (++count > maxDigits) return false;
    v = v * 10 + static_cast<uint64_t>(*p - '0');
    ++p;
  }
  text->remove_prefix(static_cast<size_t>(count));
  *value = v;
  return count > 0;
}

// The text up to the first `stop` (all of it when there is none); the rest
// starts at the stop.
std::string_view TakeUntil(std::string_view* text, char stop) {
  const size_t at = text->find(stop);
  const std::string_view taken = text->substr(0, at);
  text->remove_prefix(taken.size());
  return taken;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `text` holds `word` (lower case), whatever the case of its letters.
template <size_t N>
bool Mentions(std::string_view text, const char (&word)[N]) {
  constexpr size_t kLength = N - 1;
  for (size_t at = 0; at + kLength <= text.size(); ++at) {
    size_t i = 0;
    while (i < kLength && Lower(text[at + i]) == word[i]) ++i;
    if (i == kLength) return true;
  }
  return false;
}

// "2:5020/2@fidonet" without its domain; binkd writes 5D addresses.
std::optional<NodeAddress> ReadDomainAddress(std::string_view text) {
  const size_t at = text.find('@');
  return ReadAddressText(text.substr(0, at));
}

void SetAddressEvent(SessionEventKind kind, std::string_view text, SessionEvent* event) {
  event->kind = kind;
  event->text = text;
  event->address = ReadDomainAddress(text);
}

// "(to 2:5020/2@fidonet, OK, S/R: 2/1 (82345/5000 bytes))", after "done ".
bool ReadDone(std::string_view rest, bool readAddress, SessionEvent* event) {
  if (!SkipWord(&rest, "(")) return false;
  if (SkipWord(&rest, "to ")) {
    event->direction = SessionDirection::kOutgoing;
  } else if (SkipWord(&rest, "from ")) {
    event->direction = SessionDirection::kIncoming;
  }
  event->text = TakeUntil(&rest, ',');
  if (readAddress) event->address = ReadDomainAddress(event->text);
  if (!SkipWord(&rest, ", ")) return false;
  if (SkipWord(&rest, "OK")) {
    event->ok = true;
  } else if (!SkipWord(&rest, "failed")) {
    return false;
  }
  uint64_t filesSent = 0;
  uint64_t filesReceived = 0;
  if (!SkipWord(&rest, ", S/R: ") || !Digits(&rest, kMaxCountDigits, &filesSent) ||
      !SkipWord(&rest, "/") || !Digits(&rest, kMaxCountDigits, &filesReceived) ||
      !SkipWord(&rest, " (") || !Digits(&rest, kMaxBytesDigits, &event->bytesSent) ||
      !SkipWord(&rest, "/") || !Digits(&rest, kMaxBytesDigits, &event->bytesReceived) ||
      !SkipWord(&rest, " bytes))")) {
    return false;
  }
  event->filesSent = static_cast<uint32_t>(filesSent);
  event->filesReceived = static_cast<uint32_t>(filesReceived);
  return true;
}

// "connection to 2:5020/3@fidonet failed: Connection refused", after
// "connection to ".
bool ReadConnectionFailed(std::string_view rest, SessionEvent* event) {
  const size_t at = rest.find(" failed: ");
  if (at == std::string_view::npos) return false;
  SetAddressEvent(SessionEventKind::kConnectionFailed, rest.substr(0, at), event);
  event->reasonText = rest.substr(at + 9);
  event->reason = ClassifyFailure(event->reasonText);
  return true;
}

// Fills `event`, fresh, in place: the event is large, and a third of a
// busy log's lines come here.
void ReadUnmarked(std::string_view message, bool doneAddress, SessionEvent& event) {
  std::string_view rest = message;
  // The session lines start with distinct letters but for "call to" and
  // "connection to": most lines are told apart by their first.
  switch (rest.empty() ? '\0' : rest.front()) {
    case 's':
      if (SkipWord(&rest, "sent: ")) event.kind = SessionEventKind::kSent;
      break;
    case 'r':
      if (SkipWord(&rest, "rcvd: ")) event.kind = SessionEventKind::kReceived;
      break;
    case 'a':
      // "addr: 2:5020/1@fidonet (n/a or busy)": the address is the first word.
      if (SkipWord(&rest, "addr: ")) {
        SetAddressEvent(SessionEventKind::kAddress, TakeUntil(&rest, ' '), &event);
      }
      break;
    case 'd':
      if (SkipWord(&rest, "done ")) {
        // A done line that does not read to its end tells nothing.
        event.kind = SessionEventKind::kDone;
        if (!ReadDone(rest, doneAddress, &event)) event = SessionEvent{};
      }
      break;
    case 'c':
      if (SkipWord(&rest, "call to ")) {
        SetAddressEvent(SessionEventKind::kCallTo, TakeUntil(&rest, ' '), &event);
      } else if (SkipWord(&rest, "connection to ")) {
        ReadConnectionFailed(rest, &event);
      }
      break;
    case 'i':
      if (SkipWord(&rest, "incoming session with")) {
        event.kind = SessionEventKind::kStart;
        event.direction = SessionDirection::kIncoming;
      }
      break;
    case 'o':
      if (SkipWord(&rest, "outgoing session with")) {
        event.kind = SessionEventKind::kStart;
        event.direction = SessionDirection::kOutgoing;
      }
      break;
    default:
      break;
  }
  if (event.kind == SessionEventKind::kStart) {
    // "with" is a whole word: the host follows after a blank.
    if (!rest.empty() && !SkipWord(&rest, " ")) {
      event = SessionEvent{};
      return;
    }
    event.text = rest;
  }
}

}  // namespace

FailureReason ClassifyFailure(std::string_view text) {
  if (Mentions(text, "password") || Mentions(text, "auth")) return FailureReason::kPassword;
  if (Mentions(text, "timeout") || Mentions(text, "timed out")) return FailureReason::kTimedOut;
  if (Mentions(text, "refused") || Mentions(text, "unreachable") || Mentions(text, "no route")) {
    return FailureReason::kRefused;
  }
  return FailureReason::kOther;
}

SessionEvent ReadSessionEvent(char mark, std::string_view message, bool doneAddress) {
  SessionEvent event;
  ReadUnmarked(message, doneAddress, event);
  // A marked line that is no other event gives the reason of its session's
  // failure; a connection failure is marked too, and keeps its own kind.
  if (event.kind == SessionEventKind::kNone && (mark == '?' || mark == '!')) {
    event.kind = SessionEventKind::kFailure;
    event.reasonText = message;
    event.reason = ClassifyFailure(message);
  }
  return event;
}

std::optional<uint32_t> BinkdProcessId(std::string_view stampedLine) {
  constexpr size_t kPidStart = 19;  // after "+ 16 Dec 18:18:56 ["
  if (stampedLine.size() <= kPidStart || stampedLine[kPidStart - 1] != '[') return std::nullopt;
  const char* p = stampedLine.data() + kPidStart;
  // Every session line comes here: the digits of a usual line's pid are
  // found sixteen bytes at once.
  if (stampedLine.size() >= kPidStart + 16) {
    const int digits = __builtin_ctz(~DigitMask16(p));
    if (digits >= 1 && digits <= 8 && p[digits] == ']') {
      return DigitsBefore(p + digits, static_cast<size_t>(digits));
    }
  }
  // Else a plain walk over them.
  const char* const end = stampedLine.data() + stampedLine.size();
  const char* const last = p + kMaxCountDigits < end ? p + kMaxCountDigits : end;
  uint32_t pid = 0;
  const char* digit = p;
  for (; digit < last && IsDigit(*digit); ++digit)
    pid = pid * 10 + static_cast<uint32_t>(*digit - '0');
  // A tenth digit makes no pid, nor does a pid without its "]".
  if (digit == p || digit == end || *digit != ']') return std::nullopt;
  return pid;
}

}  // namespace lumatrak
