#include "harvest/day_tally.h"

#include <algorithm>
#include <utility>

namespace lumatrak {
namespace {

constexpr size_t kFirstSlots = 1024;

size_t Slot(uint64_t key, size_t mask) {
  // Fibonacci hashing spreads the fields' low bits over the table.
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15u) >> 32) & mask;
}

}  // namespace

int32_t DayTally::Find(uint64_t key, const NodeAddress& address) {
  if (slots_.empty()) slots_.assign(kFirstSlots, -1);
  const size_t mask = slots_.size() - 1;
  for (size_t slot = Slot(key, mask);; slot = (slot + 1) & mask) {
    const int32_t index = slots_[slot];
    if (index < 0) {
      const auto added = static_cast<int32_t>(systems_.size());
      SystemTally fresh;
      fresh.address = address;
      systems_.push_back(fresh);
      keys_.push_back(key);
      slots_[slot] = added;
      // At most half full, so a probe ends soon.
      if (systems_.size() * 2 > slots_.size()) Grow();
      return added;
    }
    if (keys_[static_cast<size_t>(index)] == key) return index;
  }
}

void DayTally::Grow() {
  slots_.assign(slots_.size() * 2, -1);
  const size_t mask = slots_.size() - 1;
  for (size_t i = 0; i < keys_.size(); ++i) {
    size_t slot = Slot(keys_[i], mask);
    while (slots_[slot] >= 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<int32_t>(i);
  }
}

std::vector<DayRecord> DayTally::Records(std::vector<LinkFigures>* figures) const {
  // The key orders as the address does: zone, net, node, point. It has 56
  // bits: a day of up to 256 systems sorts plain numbers, each key with its
  // system's index in the low byte.
  std::vector<uint32_t> order(systems_.size());
  if (systems_.size() <= 256) {
    std::vector<uint64_t> sorted(systems_.size());
    for (size_t i = 0; i < sorted.size(); ++i) sorted[i] = keys_[i] << 8 | i;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < sorted.size(); ++i) order[i] = static_cast<uint32_t>(sorted[i] & 0xFF);
  } else {
    std::vector<std::pair<uint64_t, uint32_t>> sorted(systems_.size());
    for (size_t i = 0; i < sorted.size(); ++i) sorted[i] = {keys_[i], static_cast<uint32_t>(i)};
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < sorted.size(); ++i) order[i] = sorted[i].second;
  }
  // Each built whole where it goes: filled in after a zeroing, the vectors
  // were written twice.
  std::vector<DayRecord> records;
  records.reserve(order.size());
  for (const uint32_t index : order) {
    const SystemTally& s = systems_[index];
    DayRecord& record = records.emplace_back();
    record.address = s.address;
    record.bytesSent = s.bytesSent.value();
    record.bytesReceived = s.bytesReceived.value();
    // The harvest keeps a day's second counts within 32 bits.
    record.sendSeconds = static_cast<int32_t>(s.sendSeconds);
    record.receiveSeconds = static_cast<int32_t>(s.receiveSeconds);
  }
  if (figures != nullptr) {
    figures->clear();
    figures->reserve(order.size());
    for (const uint32_t index : order) {
      const SystemTally& s = systems_[index];
      LinkFigures& f = figures->emplace_back();
      f.filesSent = s.filesSent;
      f.filesReceived = s.filesReceived;
      f.contacts = s.contacts;
    }
  }
  return records;
}

void DayTally::Clear() {
  // Only the slots in use are emptied: a table grown by one busy day is not
  // swept whole at the end of every other. Latest first: each key's probe
  // then runs over keys placed before it, all still there.
  const size_t mask = slots_.size() - 1;
  for (auto it = keys_.rbegin(); it != keys_.rend(); ++it) {
    const uint64_t key = *it;
    size_t slot = Slot(key, mask);
    while (slots_[slot] >= 0 && keys_[static_cast<size_t>(slots_[slot])] != key) {
      slot = (slot + 1) & mask;
    }
    slots_[slot] = -1;
  }
  systems_.clear();
  keys_.clear();
  current_ = -1;
}

}  // namespace lumatrak
