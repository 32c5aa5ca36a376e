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

}  // namespace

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
