#include "harvest/day_links.h"

#include <algorithm>
#include <utility>

namespace lumatrak {
namespace {

constexpr size_t kFirstSlots = 64;

// Orders as the address does: zone, net, node, point.
uint64_t Key(const NodeAddress& a) {
  return uint64_t{a.zone} << 48 | uint64_t{a.net} << 32 | uint64_t{a.node} << 16 | a.point;
}

size_t Slot(uint64_t key, size_t mask) {
  // Fibonacci hashing spreads the fields' low bits over the table.
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15u) >> 32) & mask;
}

}  // namespace

LinkFigures& DayLinks::Of(const NodeAddress& address) {
  if (slots_.empty()) slots_.assign(kFirstSlots, -1);
  const uint64_t key = Key(address);
  const size_t mask = slots_.size() - 1;
  for (size_t slot = Slot(key, mask);; slot = (slot + 1) & mask) {
    const int32_t index = slots_[slot];
    if (index >= 0) {
      if (keys_[static_cast<size_t>(index)] == key)
        return systems_[static_cast<size_t>(index)].figures;
      continue;
    }
    slots_[slot] = static_cast<int32_t>(systems_.size());
    systems_.push_back({address, LinkFigures()});
    keys_.push_back(key);
    // At most half full, so a probe ends soon.
    if (systems_.size() * 2 > slots_.size()) Grow();
    return systems_.back().figures;
  }
}

void DayLinks::Grow() {
  slots_.assign(slots_.size() * 2, -1);
  const size_t mask = slots_.size() - 1;
  for (size_t i = 0; i < keys_.size(); ++i) {
    size_t slot = Slot(keys_[i], mask);
    while (slots_[slot] >= 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<int32_t>(i);
  }
}

std::vector<DayLinks::System> DayLinks::Sorted() const {
  std::vector<std::pair<uint64_t, uint32_t>> order(systems_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = {keys_[i], static_cast<uint32_t>(i)};
  std::sort(order.begin(), order.end());
  std::vector<System> sorted;
  sorted.reserve(order.size());
  for (const auto& entry : order) sorted.push_back(systems_[entry.second]);
  return sorted;
}

void MergeDayLinks(std::vector<DayRecord>& records, std::vector<LinkFigures>& figures,
                   const DayLinks& links) {
  if (!links.empty()) {
    const std::vector<DayLinks::System> sessions = links.Sorted();
    // Merged in place, from the back, into the vectors grown by the systems
    // they lack: most days need no new room, and none a second pair.
    size_t missing = 0;
    {
      size_t i = 0;
      for (const DayLinks::System& entry : sessions) {
        while (i < records.size() && records[i].address < entry.address) ++i;
        if (i == records.size() || records[i].address != entry.address) ++missing;
      }
    }
    size_t i = records.size();  // records before it not yet placed
    size_t at = i + missing;    // slots before it not yet filled
    records.resize(at);
    figures.resize(at);
    for (auto it = sessions.rbegin(); it != sessions.rend(); ++it) {
      const NodeAddress& address = it->address;
      while (i > 0 && address < records[i - 1].address) {
        --i;
        --at;
        records[at] = records[i];
        figures[at] = figures[i];
      }
      --at;
      if (i > 0 && records[i - 1].address == address) {
        --i;
        records[at] = records[i];
        figures[at] = figures[i];
      } else {
        // A system with sessions and no traffic.
        records[at] = DayRecord();
        records[at].address = address;
        figures[at] = LinkFigures();
      }
      figures[at].Add(it->figures);
    }
  }
  for (LinkFigures& f : figures) f.known = links.known;
}

}  // namespace lumatrak
