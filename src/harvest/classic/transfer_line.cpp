#include "harvest/classic/transfer_line.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "harvest/byte_search.h"
#include "harvest/digit_scan.h"
#include "store/real6.h"
#include "text/text.h"

namespace lumatrak {
namespace {

// Three characters before the marker and the four of the marker.
constexpr size_t kMarkerEnd = 7;
// The "b" ends the byte count; two characters (", ") follow it.
constexpr size_t kAfterByteCount = 2;
// A duration of more than five characters carries hours.
constexpr size_t kMinutesSecondsWidth = 5;

constexpr int64_t kMinSeconds = std::numeric_limits<int32_t>::min();
constexpr int64_t kMaxSeconds = std::numeric_limits<int32_t>::max();

bool FitsSeconds(int64_t seconds) { return seconds >= kMinSeconds && seconds <= kMaxSeconds; }

std::string_view DropPrefix(std::string_view text, size_t n) {
  return n < text.size() ? text.substr(n) : std::string_view();
}

struct Transfer {
  Real6 bytes;
  int32_t seconds;
};

// The duration text: h:mm:ss (hours of any width) or mm:ss, the separator
// after the minutes being any character. Every partial sum must stay within
// 32 bits, as a day record stores the seconds in 32 bits.
std::optional<int32_t> ReadDuration(std::string_view s) {
  int64_t t = 0;
  if (s.size() > kMinutesSecondsWidth) {
    const size_t colon = s.find(':');
    const TextToIntResult hours =
        TextToInt(colon == std::string_view::npos ? std::string_view() : s.substr(0, colon));
    if (!hours.ok()) return std::nullopt;
    t = int64_t{hours.value} * 3600;
    if (!FitsSeconds(t)) return std::nullopt;
    s.remove_prefix(colon + 1);
  }
  const TextToIntResult minutes = TextToInt(s.substr(0, 2));
  if (!minutes.ok()) return std::nullopt;
  t += int64_t{minutes.value} * 60;
  if (!FitsSeconds(t)) return std::nullopt;
  const TextToIntResult seconds = TextToInt(DropPrefix(s, 3));
  if (!seconds.ok()) return std::nullopt;
  t += seconds.value;
  if (!FitsSeconds(t)) return std::nullopt;
  // Every booked transfer counts for at least one second.
  if (t == 0) t = 1;
  return static_cast<int32_t>(t);
}

std::optional<Transfer> ReadTransfer(std::string_view s) {
  if (s.find('.') != std::string_view::npos) return std::nullopt;
  s = DropPrefix(s, kMarkerEnd);
  const size_t b = s.find('b');
  if (b == std::string_view::npos) return std::nullopt;
  const TextToReal6Result bytes = TextToReal6(s.substr(0, b));
  if (!bytes.ok()) return std::nullopt;
  s = DropPrefix(s, b + 1 + kAfterByteCount);
  s = s.substr(0, s.find(','));
  const std::optional<int32_t> seconds = ReadDuration(s);
  if (!seconds) return std::nullopt;
  return Transfer{bytes.value, *seconds};
}

// Books the line whole or not at all.
void Book(SystemList& list, std::string_view lineText, Real6 SystemTotals::*bytes,
          int64_t SystemTotals::*seconds) {
  SystemTotals* current = list.current();
  if (current == nullptr) return;
  const std::optional<Transfer> transfer = ReadTransfer(lineText);
  if (!transfer) return;
  const int64_t total = current->*seconds + transfer->seconds;
  if (!FitsSeconds(total)) return;
  current->*bytes = AddReal6(current->*bytes, transfer->bytes);
  current->*seconds = total;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int TwoDigits(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

// Whole numbers of up to 12 digits are below 2^40: exact in a Real6.
constexpr size_t kExactDigits = 12;
// Hours of up to 5 digits keep every duration within 32 bits.
constexpr size_t kUsualHourDigits = 5;

// The duration of a usual line, "1:02:03" or "12:34", up to the first ","
// of s; false for any other shape.
bool ReadUsualDuration(std::string_view s, int64_t* t) {
  size_t end = 0;
  while (end < s.size() && s[end] != ',') ++end;
  std::string_view duration = s.substr(0, end);
  *t = 0;
  if (duration.size() > kMinutesSecondsWidth) {
    size_t colon = 0;
    int64_t hours = 0;
    while (colon < duration.size() && IsDigit(duration[colon])) {
      hours = hours * 10 + (duration[colon++] - '0');
    }
    if (colon == 0 || colon > kUsualHourDigits || colon >= duration.size() ||
        duration[colon] != ':') {
      return false;
    }
    *t = hours * 3600;
    duration.remove_prefix(colon + 1);
  }
  if (duration.size() != kMinutesSecondsWidth || !IsDigit(duration[0]) || !IsDigit(duration[1]) ||
      !IsDigit(duration[3]) || !IsDigit(duration[4])) {
    return false;
  }
  *t += TwoDigits(duration.data()) * 60 + TwoDigits(duration.data() + 3);
  return true;
}

// The usual transfer line, "... xxx-S: 500b, 1:02:03, ...", with no "." in
// its text (from `textStart`): plain digits directly followed by the "b",
// and a duration of digits, hours (up to 5 digits) and a colon, then
// minutes, one character and seconds. Reads it as ReadTransfer would read
// its text, or returns false for any other shape, which ReadTransfer then
// reads. The line's 16 bytes after the marker are read at once.
bool ReadUsualTransfer(std::string_view line, size_t textStart, int64_t* bytes, int32_t* seconds) {
  const size_t first = textStart + kMarkerEnd;
  constexpr size_t kWindow = 16;
  if (textStart < 8 || line.size() < first + kWindow) return false;
  const char* const p = line.data() + first;
  const auto count = static_cast<size_t>(__builtin_ctz(~DigitMask16(p)));
  if (count == 0 || count > kExactDigits || p[count] != 'b') return false;
  // Up to 12 digits: the last 8, and the 4 before them.
  uint64_t value = DigitsBefore(p + count, count < 8 ? count : 8);
  if (count > 8) value += uint64_t{DigitsBefore(p + count - 8, count - 8)} * 100000000u;
  const size_t at = first + count + 1 + kAfterByteCount;
  if (at >= line.size()) return false;
  const char* const d = line.data() + at;
  int64_t t = 0;
  // Minutes and seconds ended by "," or by the line: most transfers.
  if (at + kMinutesSecondsWidth <= line.size() &&
      (at + kMinutesSecondsWidth == line.size() || d[kMinutesSecondsWidth] == ',') && d[2] != ',' &&
      IsDigit(d[0]) && IsDigit(d[1]) && IsDigit(d[3]) && IsDigit(d[4])) {
    t = TwoDigits(d) * 60 + TwoDigits(d + 3);
  } else if (!ReadUsualDuration(line.substr(at), &t)) {
    return false;
  }
  *bytes = static_cast<int64_t>(value);
  *seconds = t == 0 ? 1 : static_cast<int32_t>(t);
  return true;
}

}  // namespace

void BookTransferLine(DayTally& tally, std::string_view line, size_t textStart,
                      TransferDirection direction) {
  SystemTally* current = tally.current();
  if (current == nullptr) return;
  const bool sent = direction == TransferDirection::kSent;
  int64_t& seconds = sent ? current->sendSeconds : current->receiveSeconds;
  ByteSum& bytes = sent ? current->bytesSent : current->bytesReceived;
  uint32_t& files = sent ? current->filesSent : current->filesReceived;
  // A "." anywhere in the line text: the line is ignored.
  if (HasByteFrom(line, textStart, '.')) return;
  const std::string_view lineText =
      textStart < line.size() ? line.substr(textStart) : std::string_view();
  int64_t count = 0;
  int32_t duration = 0;
  if (ReadUsualTransfer(line, textStart, &count, &duration)) {
    const int64_t total = seconds + duration;
    if (!FitsSeconds(total)) return;
    bytes.Add(count);
    seconds = total;
    ++files;
    return;
  }
  const std::optional<Transfer> transfer = ReadTransfer(lineText);
  if (!transfer) return;
  const int64_t total = seconds + transfer->seconds;
  if (!FitsSeconds(total)) return;
  bytes.Add(transfer->bytes);
  seconds = total;
  ++files;
}

bool IsBookableTransferLine(std::string_view line, size_t textStart) {
  if (HasByteFrom(line, textStart, '.')) return false;
  int64_t count = 0;
  int32_t duration = 0;
  if (ReadUsualTransfer(line, textStart, &count, &duration)) return true;
  return ReadTransfer(textStart < line.size() ? line.substr(textStart) : std::string_view())
      .has_value();
}

void AddReceivedLine(SystemList& list, std::string_view lineText) {
  Book(list, lineText, &SystemTotals::bytesReceived, &SystemTotals::receiveSeconds);
}

void AddSentLine(SystemList& list, std::string_view lineText) {
  Book(list, lineText, &SystemTotals::bytesSent, &SystemTotals::sendSeconds);
}

}  // namespace lumatrak
