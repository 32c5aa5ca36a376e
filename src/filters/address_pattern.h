#pragma once

#include <compare>
#include <cstdint>

namespace lumatrak {

// The value of a net, node or point that stands for every value of it ("ALL").
// A list word may also write it as the number 65000.
inline constexpr uint16_t WILDCARD = 65000;

// A node address whose net, node or point may be WILDCARD; the zone is always
// a real number. Ordered field by field, WILDCARD counting as 65000. A
// pattern whose net is WILDCARD has node and point WILDCARD too.
struct AddressPattern {
  uint8_t zone = 0;
  uint16_t net = 0;
  uint16_t node = 0;
  uint16_t point = 0;

  friend auto operator<=>(const AddressPattern&, const AddressPattern&) = default;
};

}  // namespace lumatrak
