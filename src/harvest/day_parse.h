#pragma once

#include <string>
#include <utility>
#include <vector>

#include "harvest/day_tally.h"
#include "harvest/file_request.h"
#include "harvest/harvest_state.h"
#include "platform/file_system.h"
#include "store/day_record.h"

namespace lumatrak {

// A harvested day as it is stored: its records in address order (none when
// no system was met) and its request entries.
struct ParsedDay {
  DateTriple day;
  std::vector<DayRecord> records;
  std::string entries;
};

// What the harvested lines of the open day add up to: its systems, its
// request entries and the request its last line left pending. A day starts
// with none of them, so days can be parsed apart, each thread in a DayParse
// of its own (the tables stay in that processor's cache).
struct DayParse {
  DayParse(FileSystem& fs, const std::string& requestLogName) : requests{fs, requestLogName} {}

  void Start(const DateTriple& day) {
    state.currentDay = day;
    state.requestPending = false;
  }
  // Ends the day into `out` (all but its date) and empties this one.
  void EndInto(ParsedDay& out) {
    out.records = tally.Records();
    out.entries = requests.TakeDay();
    tally.Clear();
  }
  // Exchanges the open days of two.
  void Swap(DayParse& other) {
    std::swap(tally, other.tally);
    std::swap(state, other.state);
    std::string entries = requests.TakeDay();
    requests.AddTaken(other.requests.TakeDay());
    other.requests.AddTaken(entries);
  }

  DayTally tally;
  HarvestState state;  // the day (currentDay) and the pending request only
  RequestLog requests;
};

}  // namespace lumatrak
