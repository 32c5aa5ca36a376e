#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumatrak {

// zone:net/node.point; point 0 means no point. Ordered field by field.
struct NodeAddress {
  uint8_t zone = 0;
  uint16_t net = 0;
  uint16_t node = 0;
  uint16_t point = 0;

  friend auto operator<=>(const NodeAddress&, const NodeAddress&) = default;
};

// Reads zone:net/node[.point]; every field must be decimal digits and in
// range (zone to 255, the others to 65535). nullopt when it does not read.
std::optional<NodeAddress> ParseNodeAddress(std::string_view text);

// zone:net/node, with ".point" only when the point is not 0.
std::string FormatNodeAddress(const NodeAddress& address);

}  // namespace lumatrak
