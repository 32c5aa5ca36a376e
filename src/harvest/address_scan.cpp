#include "harvest/address_scan.h"

#include <array>
#include <cstdint>

#include "harvest/digit_scan.h"

namespace lumatrak {
namespace {

constexpr size_t kScanWidth = 20;
constexpr size_t kShortestAddress = 4;  // 1:2/3
constexpr size_t kLongestAddress = 18;  // 12:1234/1234.12345

constexpr std::array<bool, 256> MakeAddressCharacters() {
  std::array<bool, 256> table{};
  for (const char c : std::string_view("1234567890:/."))
    table[static_cast<unsigned char>(c)] = true;
  return table;
}
constexpr std::array<bool, 256> kAddressCharacter = MakeAddressCharacters();

// The usual fields have 1 to 5 digits.
constexpr size_t kUsualFieldDigits = 5;

// Reads a field of 1 to 5 digits at text[*at], moving *at past its digits.
bool UsualField(std::string_view text, size_t* at, uint32_t* value) {
  size_t i = *at;
  uint32_t v = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    v = v * 10 + static_cast<uint32_t>(text[i++] - '0');
  }
  if (i == *at || i - *at > kUsualFieldDigits) return false;
  *at = i;
  *value = v;
  return true;
}

// Consumes `separator` at text[*at].
bool Separator(std::string_view text, size_t* at, char separator) {
  if (*at >= text.size() || text[*at] != separator) return false;
  ++*at;
  return true;
}

// The one bit set in `mask`, or -1 when none or several are.
int OnlyBit(uint32_t mask) {
  return mask != 0 && (mask & (mask - 1)) == 0 ? __builtin_ctz(mask) : -1;
}

// Whether a field from `begin` to `end` has 1 to 5 digits.
bool UsualWidth(int begin, int end) {
  return end - begin >= 1 && end - begin <= static_cast<int>(kUsualFieldDigits);
}

}  // namespace

std::optional<NodeAddress> ReadAddressLine(std::string_view line, size_t textStart) {
  // An address starts with its zone's digits: a text that does not, most
  // lines, selects nothing.
  if (textStart >= line.size() || line[textStart] < '0' || line[textStart] > '9') {
    return std::nullopt;
  }
  constexpr size_t kWindow = 16;
  if (textStart < 8 || line.size() < textStart + kWindow) {
    const std::string_view lineText =
        textStart < line.size() ? line.substr(textStart) : std::string_view();
    const std::string_view address = AddressText(lineText);
    if (address.empty()) return std::nullopt;
    return ReadAddressText(address);
  }
  const char* const p = line.data() + textStart;
  const uint32_t digits = DigitMask16(p);
  const uint32_t colons = ByteMask16(p, ':');
  const uint32_t slashes = ByteMask16(p, '/');
  const uint32_t dots = ByteMask16(p, '.');
  const int length = __builtin_ctz(~(digits | colons | slashes | dots));
  if (length < static_cast<int>(kShortestAddress)) return std::nullopt;
  if (length >= static_cast<int>(kWindow)) {
    // Longer than the window: the scan goes on to the 20th character.
    const std::string_view address = AddressText(line.substr(textStart));
    if (address.empty()) return std::nullopt;
    return ReadAddressText(address);
  }
  // zone:net/node or zone:net/node.point, each field 1 to 5 digits: the
  // separators are where the masks say, once each.
  const uint32_t run = (uint32_t{1} << length) - 1;
  const int colon = OnlyBit(colons & run);
  const int slash = OnlyBit(slashes & run);
  const int dot = (dots & run) == 0 ? length : OnlyBit(dots & run);
  if (colon >= 0 && slash >= 0 && dot >= 0 && UsualWidth(0, colon) &&
      UsualWidth(colon + 1, slash) && UsualWidth(slash + 1, dot) &&
      (dot == length || UsualWidth(dot + 1, length))) {
    const uint32_t zone = DigitsBefore(p + colon, static_cast<size_t>(colon));
    const uint32_t net = DigitsBefore(p + slash, static_cast<size_t>(slash - colon - 1));
    const uint32_t node = DigitsBefore(p + dot, static_cast<size_t>(dot - slash - 1));
    const uint32_t point =
        dot == length ? 0 : DigitsBefore(p + length, static_cast<size_t>(length - dot - 1));
    if (zone <= 255 && net <= 65535 && node <= 65535 && point <= 65535) {
      return NodeAddress{static_cast<uint8_t>(zone), static_cast<uint16_t>(net),
                         static_cast<uint16_t>(node), static_cast<uint16_t>(point)};
    }
  }
  return ReadAddressText(std::string_view(p, static_cast<size_t>(length)));
}

std::optional<NodeAddress> ReadAddressText(std::string_view addressText) {
  size_t at = 0;
  uint32_t zone = 0;
  uint32_t net = 0;
  uint32_t node = 0;
  uint32_t point = 0;
  const bool zoneRead = UsualField(addressText, &at, &zone);
  // Digits alone (modem chatter such as "14400 baud") hold no ":", so no zone.
  if (zoneRead && at == addressText.size()) return std::nullopt;
  if (zoneRead && Separator(addressText, &at, ':') && UsualField(addressText, &at, &net) &&
      Separator(addressText, &at, '/') && UsualField(addressText, &at, &node) &&
      (at == addressText.size() ||
       (Separator(addressText, &at, '.') && UsualField(addressText, &at, &point))) &&
      at == addressText.size() && zone <= 255 && net <= 65535 && node <= 65535 && point <= 65535) {
    return NodeAddress{static_cast<uint8_t>(zone), static_cast<uint16_t>(net),
                       static_cast<uint16_t>(node), static_cast<uint16_t>(point)};
  }
  // Anything else (a field out of range, separators out of place) as the
  // general reader takes it.
  return ParseNodeAddress(addressText);
}

std::string_view AddressText(std::string_view lineText) {
  const size_t limit = lineText.size() < kScanWidth ? lineText.size() : kScanWidth;
  size_t length = 0;
  while (length < limit && kAddressCharacter[static_cast<unsigned char>(lineText[length])]) {
    ++length;
  }
  // A run of 19 or 20 characters is no address even when the text ends there.
  if (length < kShortestAddress || length > kLongestAddress) return {};
  return lineText.substr(0, length);
}

}  // namespace lumatrak
