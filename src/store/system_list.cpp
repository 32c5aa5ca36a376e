/*
 * Keeps traffic totals in a map by address and remembers one element as current. Map elements stay
 * put when others are inserted, so the current pointer holds until Clear.
 */
#include "store/system_list.h"

namespace lumatrak {

SystemTotals& SystemList::FindOrInsertSystem(const NodeAddress& address) {
  auto it = elements_.lower_bound(address);
  // An iterator that misses the address already marks where it belongs, which serves as the
  // insertion hint.
  if (it == elements_.end() || it->first != address) {
    SystemTotals fresh;
    fresh.address = address;
    it = elements_.emplace_hint(it, address, fresh);
  }
  current_ = &it->second;
  return it->second;
}

const SystemTotals& SystemList::SystemAt(int64_t n) const {
  auto it = elements_.begin();
  for (int64_t k = 2; k <= n && std::next(it) != elements_.end(); ++k) ++it;
  return it->second;
}

void SystemList::Clear() {
  elements_.clear();
  current_ = nullptr;
}

bool SelectSystem(SystemList& list, std::string_view text) {
  const std::optional<NodeAddress> address = ParseNodeAddress(text);
  if (!address) return false;
  list.FindOrInsertSystem(*address);
  return true;
}

}  // namespace lumatrak
