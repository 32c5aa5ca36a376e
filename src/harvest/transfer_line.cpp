#include "harvest/transfer_line.h"

#include <cstdint>
#include <limits>
#include <optional>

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

}  // namespace

void AddReceivedLine(SystemList& list, std::string_view lineText) {
  Book(list, lineText, &SystemTotals::bytesReceived, &SystemTotals::receiveSeconds);
}

void AddSentLine(SystemList& list, std::string_view lineText) {
  Book(list, lineText, &SystemTotals::bytesSent, &SystemTotals::sendSeconds);
}

}  // namespace lumatrak
