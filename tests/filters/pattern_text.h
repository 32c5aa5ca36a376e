#pragma once

#include <string>

#include "filters/address_pattern.h"
#include "filters/pattern_list.h"

namespace lumatrak {

// "zone:net/node.point" with "*" for WILDCARD, so expectations read at a glance.
inline std::string PatternText(const AddressPattern& p) {
  const auto field = [](uint16_t v) {
    return v == WILDCARD ? std::string("*") : std::to_string(v);
  };
  return std::to_string(p.zone) + ":" + field(p.net) + "/" + field(p.node) + "." + field(p.point);
}

// Every entry in list order, separated by blanks.
inline std::string ListText(const PatternList& list) {
  std::string text;
  for (const AddressPattern& p : list) {
    if (!text.empty()) text.push_back(' ');
    text += PatternText(p);
  }
  return text;
}

}  // namespace lumatrak
