/*
 * Converts between zone:net/node[.point] text and NodeAddress. Parsing cuts zone and net off the
 * front of a shrinking view, then splits the point from the node; a field that is empty, out of
 * range or not all digits makes the whole text fail.
 */
#include "store/node_address.h"

#include "text/text.h"

namespace lumatrak {
namespace {

// A non-empty run of decimal digits no greater than `limit`.
std::optional<uint32_t> Field(std::string_view text, uint32_t limit) {
  if (text.empty()) return std::nullopt;
  uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
    // Tested after each digit, so with limits up to 65535 the next step reaches at most 655359 and
    // cannot overflow, however long the text.
    if (value > limit) return std::nullopt;
  }
  return value;
}

// The text before the first `separator` (empty when there is none), and the
// rest after it.
std::string_view CutBefore(std::string_view* rest, char separator) {
  const size_t at = rest->find(separator);
  // Leaves `rest` as it was; the empty result makes Field fail, so a missing separator needs no
  // test of its own.
  if (at == std::string_view::npos) return {};
  const std::string_view field = rest->substr(0, at);
  rest->remove_prefix(at + 1);
  return field;
}

}  // namespace

std::optional<NodeAddress> ParseNodeAddress(std::string_view text) {
  std::string_view rest = text;
  const auto zone = Field(CutBefore(&rest, ':'), 255);
  if (!zone) return std::nullopt;
  const auto net = Field(CutBefore(&rest, '/'), 65535);
  if (!net) return std::nullopt;
  uint32_t point = 0;
  // Without a dot the point stays 0, but a dot with nothing after it fails. An explicit ".0" reads
  // as no point, so 1:2/3.0 is formatted back as 1:2/3.
  if (const size_t dot = rest.find('.'); dot != std::string_view::npos) {
    const auto parsed = Field(rest.substr(dot + 1), 65535);
    if (!parsed) return std::nullopt;
    point = *parsed;
    rest = rest.substr(0, dot);
  }
  const auto node = Field(rest, 65535);
  if (!node) return std::nullopt;
  return NodeAddress{static_cast<uint8_t>(*zone), static_cast<uint16_t>(*net),
                     static_cast<uint16_t>(*node), static_cast<uint16_t>(point)};
}

std::string FormatNodeAddress(const NodeAddress& address) {
  std::string text = IntToText(address.zone);
  text.push_back(':');
  text.append(IntToText(address.net));
  text.push_back('/');
  text.append(IntToText(address.node));
  if (address.point != 0) {
    text.push_back('.');
    text.append(IntToText(address.point));
  }
  return text;
}

}  // namespace lumatrak
