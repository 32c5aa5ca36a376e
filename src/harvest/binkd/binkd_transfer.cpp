#include "harvest/binkd/binkd_transfer.h"

#include <cstring>
#include <limits>

#include "harvest/address_scan.h"
#include "harvest/digit_scan.h"
#include "harvest/skip_word.h"
#include "store/real6.h"

namespace lumatrak {
namespace {

// Sizes and CPS of up to 18 digits fit 64 bits; binkd writes two decimals
// of CPS, and more than nine would mean nothing.
constexpr int kMaxDigits = 18;
constexpr int kMaxFractionDigits = 9;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Consumes a run of 1 to kMaxDigits digits. Every figure of a transfer line
// comes here, with at least seven bytes of its message before it: a run of
// fewer than eight digits is found and read eight bytes at once.
bool Digits(std::string_view* text, uint64_t* value, int* count) {
  const char* p = text->data();
  if (text->size() >= 8) {
    const int n = LeadingDigits8(p);
    if (n < 8) {
      *count = n;
      *value = n == 0 ? 0 : DigitsBefore(p + n, static_cast<size_t>(n));
      text->remove_prefix(static_cast<size_t>(n));
      return n > 0;
    }
  }
  // Counted in locals: stores through the pointers, which might alias the
  // view, cost a load and a store per digit.
  const char* const end = p + text->size();
  uint64_t v = 0;
  int n = 0;
  while (p < end && IsDigit(*p)) {
    if (++n > kMaxDigits) {
      *value = v;
      *count = n;
      return false;
    }
    v = v * 10 + static_cast<uint64_t>(*p - '0');
    ++p;
  }
  text->remove_prefix(static_cast<size_t>(n));
  *value = v;
  *count = n;
  return n > 0;
}

// CPS as a whole number of hundredths (or other decimal fraction):
// value / 10^scale.
struct Decimal {
  uint64_t value = 0;
  int scale = 0;
};

bool ReadDecimal(std::string_view* text, Decimal* out) {
  int count = 0;
  if (!Digits(text, &out->value, &count)) return false;
  out->scale = 0;
  if (!SkipWord(text, ".")) return true;
  uint64_t fraction = 0;
  int fraction_digits = 0;
  if (!Digits(text, &fraction, &fraction_digits) || fraction_digits > kMaxFractionDigits ||
      count + fraction_digits > kMaxDigits) {
    return false;
  }
  for (int i = 0; i < fraction_digits; ++i) out->value *= 10;
  out->value += fraction;
  out->scale = fraction_digits;
  return true;
}

// bytes / CPS rounded to the nearest second (halves up), at least one
// second; exact, as binkd's CPS is the size over whole seconds.
std::optional<int32_t> TransferSeconds(uint64_t bytes, const Decimal& cps) {
  if (cps.value == 0) return 1;
  // The usual sizes and scales need no 128-bit division.
  if (bytes < (uint64_t{1} << 40) && cps.scale <= 2 && cps.value < (uint64_t{1} << 40)) {
    const uint64_t scaled = bytes * (cps.scale == 0 ? 1 : cps.scale == 1 ? 10 : 100);
    const uint64_t seconds = (2 * scaled + cps.value) / (2 * cps.value);
    if (seconds > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
    return seconds == 0 ? 1 : static_cast<int32_t>(seconds);
  }
  unsigned __int128 scaled = bytes;
  for (int i = 0; i < cps.scale; ++i) scaled *= 10;
  const unsigned __int128 seconds = (2 * scaled + cps.value) / (2 * cps.value);
  if (seconds > static_cast<unsigned __int128>(std::numeric_limits<int32_t>::max())) {
    return std::nullopt;
  }
  return seconds == 0 ? 1 : static_cast<int32_t>(seconds);
}

}  // namespace

bool IsTransferMessage(std::string_view message) {
  return SkipWord(&message, "sent: ") || SkipWord(&message, "rcvd: ");
}

std::optional<BinkdTransfer> ReadBinkdTransfer(std::string_view message) {
  BinkdTransfer transfer;
  if (SkipWord(&message, "sent: ")) {
    transfer.sent = true;
  } else if (!SkipWord(&message, "rcvd: ")) {
    return std::nullopt;
  }
  // The file name may hold anything, brackets too: the figures are in the
  // last pair, which ends the line.
  while (!message.empty() && message.back() == ' ') message.remove_suffix(1);
  if (message.empty() || message.back() != ')') return std::nullopt;
  const void* found = memrchr(message.data(), '(', message.size());
  if (found == nullptr) return std::nullopt;
  const auto open = static_cast<size_t>(static_cast<const char*>(found) - message.data());
  std::string_view figures = message.substr(open + 1, message.size() - open - 2);
  uint64_t bytes = 0;
  int digits = 0;
  Decimal cps;
  if (!Digits(&figures, &bytes, &digits) || !SkipWord(&figures, ", ") ||
      !ReadDecimal(&figures, &cps) || !SkipWord(&figures, " CPS, ")) {
    return std::nullopt;
  }
  const void* domain = std::memchr(figures.data(), '@', figures.size());
  const size_t at = domain == nullptr
                        ? figures.size()
                        : static_cast<size_t>(static_cast<const char*>(domain) - figures.data());
  const std::optional<NodeAddress> parsed = ReadAddressText(figures.substr(0, at));
  if (!parsed) return std::nullopt;
  const std::optional<int32_t> seconds = TransferSeconds(bytes, cps);
  if (!seconds) return std::nullopt;
  transfer.address = *parsed;
  transfer.bytes = static_cast<int64_t>(bytes);
  transfer.seconds = *seconds;
  return transfer;
}

void BookBinkdTransfer(SystemList& systems, std::string_view message) {
  const std::optional<BinkdTransfer> transfer = ReadBinkdTransfer(message);
  if (!transfer) return;
  SystemTotals& system = systems.FindOrInsertSystem(transfer->address);
  Real6 SystemTotals::*bytes =
      transfer->sent ? &SystemTotals::bytesSent : &SystemTotals::bytesReceived;
  int64_t SystemTotals::*seconds =
      transfer->sent ? &SystemTotals::sendSeconds : &SystemTotals::receiveSeconds;
  const int64_t total = system.*seconds + transfer->seconds;
  // A day record holds 32-bit seconds; the line is booked whole or not at all.
  if (total > std::numeric_limits<int32_t>::max()) return;
  system.*bytes = AddReal6(system.*bytes, Real6::FromInteger(transfer->bytes));
  system.*seconds = total;
}

void BookBinkdTransfer(DayTally& tally, std::string_view message) {
  const std::optional<BinkdTransfer> transfer = ReadBinkdTransfer(message);
  if (!transfer) return;
  SystemTally& system = tally.Select(transfer->address);
  int64_t& seconds = transfer->sent ? system.sendSeconds : system.receiveSeconds;
  const int64_t total = seconds + transfer->seconds;
  // A day record holds 32-bit seconds; the line is booked whole or not at all.
  if (total > std::numeric_limits<int32_t>::max()) return;
  (transfer->sent ? system.bytesSent : system.bytesReceived).Add(transfer->bytes);
  seconds = total;
  ++(transfer->sent ? system.filesSent : system.filesReceived);
}

}  // namespace lumatrak
