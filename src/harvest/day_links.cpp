#include "harvest/day_links.h"

#include <utility>

namespace lumatrak {

void MergeDayLinks(std::vector<DayRecord>& records, std::vector<LinkFigures>& figures,
                   const DayLinks& links) {
  if (!links.sessions.empty()) {
    std::vector<DayRecord> mergedRecords;
    std::vector<LinkFigures> mergedFigures;
    mergedRecords.reserve(records.size() + links.sessions.size());
    mergedFigures.reserve(records.size() + links.sessions.size());
    size_t i = 0;
    const auto takeRecord = [&] {
      mergedRecords.push_back(records[i]);
      mergedFigures.push_back(figures[i]);
      ++i;
    };
    for (const auto& [address, sessionFigures] : links.sessions) {
      while (i < records.size() && records[i].address < address) takeRecord();
      if (i < records.size() && records[i].address == address) {
        takeRecord();
      } else {
        DayRecord zero;
        zero.address = address;
        mergedRecords.push_back(zero);
        mergedFigures.emplace_back();
      }
      mergedFigures.back().Add(sessionFigures);
    }
    while (i < records.size()) takeRecord();
    records = std::move(mergedRecords);
    figures = std::move(mergedFigures);
  }
  for (LinkFigures& f : figures) f.known = links.known;
}

}  // namespace lumatrak
