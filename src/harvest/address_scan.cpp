#include "harvest/address_scan.h"

#include <array>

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

}  // namespace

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
