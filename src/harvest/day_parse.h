#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "harvest/day_links.h"
#include "harvest/day_tally.h"
#include "harvest/file_request.h"
#include "harvest/harvest_state.h"
#include "platform/file_system.h"
#include "store/day_record.h"

namespace lumatrak {

// The system the log selected last before a day: a session of the classic
// log runs on across midnight, and its transfers and requests before the
// new day's first address line are booked on that system. Known, or left
// to the thread that parsed the harvested days before
// (DayParser::CarryAfterClosedDays).
struct Carry {
  bool known = true;
  std::optional<NodeAddress> address;  // none selected yet
};

// A harvested day as it is stored: its records in address order (none when
// no system was met) and its request entries; and what the day before it
// hands on across midnight, which only the store's order can settle: a
// request pending at the end of the last harvested day waits for the next
// harvested line, this day's first.
struct ParsedDay {
  DateTriple day;
  std::vector<DayRecord> records;
  std::vector<LinkFigures> figures;  // parallel to records
  DayLinks links;                    // from the reading thread
  std::string entries;
  Carry carryIn;                          // as the day's parse knew it
  Carry carryOut;                         // what the day leaves to the next
  std::string firstLineText;              // of its first harvested line
  std::optional<std::string> pendingOut;  // the request its last line left pending
  bool readsRequests = false;             // its lines are of a log that has requests
  bool afterDayPassedOver = false;        // a day not harvested came between
};

// Learns an unknown carry: waits for the days parsed on the other thread.
class CarryResolver {
 public:
  virtual ~CarryResolver() = default;
  virtual std::optional<NodeAddress> ResolveCarry() = 0;
};

// What the harvested lines of the open day add up to: its systems, its
// request entries and the request its last line left pending. A day starts
// with none of them, so days can be parsed apart, each thread in a DayParse
// of its own (the tables stay in that processor's cache).
struct DayParse {
  DayParse(FileSystem& fs, const std::string& requestLogName) : requests{fs, requestLogName} {}

  void Start(const DateTriple& day, const Carry& carry) {
    state.currentDay = day;
    state.requestPending = false;
    carryIn = carry;
    readsRequests = false;
  }
  // The system a line before the day's first address line is booked on;
  // nullptr when the log selected none before the day.
  const NodeAddress* Carried() {
    if (!carryIn.known) carryIn = {true, resolver->ResolveCarry()};
    return carryIn.address ? &*carryIn.address : nullptr;
  }
  // What the day leaves to the next: its current system, or what it had.
  Carry CarryOut() {
    if (const SystemTally* current = tally.current()) return {true, current->address};
    return carryIn;
  }
  // Ends the day into `out` (all but its date) and empties this one.
  void EndInto(ParsedDay& out) {
    out.records = tally.Records(&out.figures);
    // Joined here, on the thread that parsed the day: the reading thread has
    // more to do. Only what the links know is left to the records that are
    // added when the day is stored.
    MergeDayLinks(out.records, out.figures, out.links);
    out.links.ForgetSystems();
    out.entries = requests.TakeDay();
    out.carryIn = carryIn;
    out.carryOut = CarryOut();
    out.firstLineText = firstLineText;
    out.readsRequests = readsRequests;
    if (state.requestPending) out.pendingOut = state.requestedText;
    tally.Clear();
  }
  // Exchanges the open days of two.
  void Swap(DayParse& other) {
    std::swap(tally, other.tally);
    std::swap(state, other.state);
    std::swap(carryIn, other.carryIn);
    std::swap(firstLineText, other.firstLineText);
    std::swap(readsRequests, other.readsRequests);
    std::string entries = requests.TakeDay();
    requests.AddTaken(other.requests.TakeDay());
    other.requests.AddTaken(entries);
  }

  DayTally tally;
  HarvestState state;  // the day (currentDay) and the pending request only
  RequestLog requests;
  Carry carryIn;
  // A classic day's first line text; readsRequests once it is taken.
  std::string firstLineText;
  bool readsRequests = false;
  // Where an unknown carry is learnt; only the reading thread's day has one.
  CarryResolver* resolver = nullptr;
};

}  // namespace lumatrak
