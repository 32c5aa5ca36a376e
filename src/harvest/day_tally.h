#pragma once

#include <cstdint>
#include <vector>

#include "harvest/byte_sum.h"
#include "store/day_record.h"
#include "store/link_figures.h"
#include "store/node_address.h"

namespace lumatrak {

// One remote system's traffic of the day being harvested.
struct SystemTally {
  NodeAddress address;
  ByteSum bytesSent;
  ByteSum bytesReceived;
  int64_t sendSeconds = 0;
  int64_t receiveSeconds = 0;
  // Booked with the traffic: a file of a session cut short later counts as
  // its bytes do.
  uint32_t filesSent = 0;
  uint32_t filesReceived = 0;
  uint32_t contacts = 0;  // the classic log's address lines
};

// The systems of the day being harvested, found by address in one hash
// probe, with the current system: the one an address line selected last.
// Their order matters only when the day is stored, and Records() gives it.
class DayTally {
 public:
  // The system of `address`, added with zero totals when new; it becomes
  // the current system.
  SystemTally& Select(const NodeAddress& address) {
    const uint64_t key = Key(address);
    if (current_ >= 0 && keys_[static_cast<size_t>(current_)] == key) {
      return systems_[static_cast<size_t>(current_)];
    }
    current_ = Find(key, address);
    return systems_[static_cast<size_t>(current_)];
  }

  // The current system, or nullptr when none is selected.
  SystemTally* current() {
    return current_ < 0 ? nullptr : &systems_[static_cast<size_t>(current_)];
  }

  bool empty() const { return systems_.empty(); }
  size_t count() const { return systems_.size(); }

  // The day's records, in address order, and when `figures` is given, each
  // record's files and contacts in it (parallel, groups not yet known).
  std::vector<DayRecord> Records(std::vector<LinkFigures>* figures = nullptr) const;

  // Forgets every system; none is current.
  void Clear();

 private:
  static uint64_t Key(const NodeAddress& a) {
    return uint64_t{a.zone} << 48 | uint64_t{a.net} << 32 | uint64_t{a.node} << 16 | a.point;
  }
  // The index of the system with `key`, added when absent.
  int32_t Find(uint64_t key, const NodeAddress& address);
  void Grow();

  std::vector<SystemTally> systems_;
  std::vector<uint64_t> keys_;  // of each system, by index
  std::vector<int32_t> slots_;  // open addressing: an index into systems_, or -1
  int32_t current_ = -1;
};

}  // namespace lumatrak
