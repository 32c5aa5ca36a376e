#pragma once

#include <cstdint>
#include <vector>

#include "store/day_record.h"
#include "store/link_figures.h"
#include "store/node_address.h"

namespace lumatrak {

// What the open day's log tells of its links beyond the traffic: which
// groups of figures its format knows, and the figures of the sessions that
// ended on it, by system. Kept where the log is read, as sessions are
// followed line by line in the log's order.
class DayLinks {
 public:
  uint8_t known = 0;  // LinkFigures groups; set by the reader that enters the day

  // The figures of the system of `address`, zero when new. A busy day books
  // thousands of sessions on a few hundred systems: one hash probe each,
  // where a tree took a node and its allocation per system.
  LinkFigures& Of(const NodeAddress& address);

  bool empty() const { return systems_.empty(); }
  // Forgets every system's figures; `known` stays.
  void ForgetSystems() {
    systems_.clear();
    keys_.clear();
    slots_.clear();
  }

  // The systems in address order, with their figures.
  struct System {
    NodeAddress address;
    LinkFigures figures;
  };
  std::vector<System> Sorted() const;

 private:
  void Grow();

  std::vector<System> systems_;
  std::vector<uint64_t> keys_;  // of each system, by index
  std::vector<int32_t> slots_;  // open addressing: an index into systems_, or -1
};

// Joins a day's links to its records (address order) and their parallel
// figures (the files and contacts booked with the traffic). A system with
// sessions and no traffic gets its record with zero traffic at its place in
// the order: a link that only failed is listed too. Every figure then knows
// the groups the day's log tells.
void MergeDayLinks(std::vector<DayRecord>& records, std::vector<LinkFigures>& figures,
                   const DayLinks& links);

}  // namespace lumatrak
