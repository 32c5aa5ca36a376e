#include "harvest/day_links.h"

namespace lumatrak {

void MergeDayLinks(std::vector<DayRecord>& records, std::vector<LinkFigures>& figures,
                   const DayLinks& links) {
  if (!links.sessions.empty()) {
    // Merged in place, from the back, into the vectors grown by the systems
    // they lack: most days need no new room, and none a second pair.
    size_t missing = 0;
    {
      size_t i = 0;
      for (const auto& entry : links.sessions) {
        while (i < records.size() && records[i].address < entry.first) ++i;
        if (i == records.size() || records[i].address != entry.first) ++missing;
      }
    }
    size_t i = records.size();  // records before it not yet placed
    size_t at = i + missing;    // slots before it not yet filled
    records.resize(at);
    figures.resize(at);
    for (auto it = links.sessions.rbegin(); it != links.sessions.rend(); ++it) {
      const NodeAddress& address = it->first;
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
      figures[at].Add(it->second);
    }
  }
  for (LinkFigures& f : figures) f.known = links.known;
}

}  // namespace lumatrak
