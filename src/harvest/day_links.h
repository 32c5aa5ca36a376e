#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "store/day_record.h"
#include "store/link_figures.h"
#include "store/node_address.h"

namespace lumatrak {

// What the open day's log tells of its links beyond the traffic: which
// groups of figures its format knows, and the figures of the sessions that
// ended on it, by system. Kept where the log is read, as sessions are
// followed line by line in the log's order.
struct DayLinks {
  uint8_t known = 0;  // LinkFigures groups; set by the reader that enters the day
  std::map<NodeAddress, LinkFigures> sessions;
};

// Joins a day's links to its records (address order) and their parallel
// figures (the files and contacts booked with the traffic). A system with
// sessions and no traffic gets its record with zero traffic at its place in
// the order: a link that only failed is listed too. Every figure then knows
// the groups the day's log tells.
void MergeDayLinks(std::vector<DayRecord>& records, std::vector<LinkFigures>& figures,
                   const DayLinks& links);

}  // namespace lumatrak
