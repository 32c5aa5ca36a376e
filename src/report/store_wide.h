#pragma once

#include <span>
#include <vector>

#include "platform/file_system.h"
#include "report/report_model.h"
#include "store/node_address.h"
#include "store/system_list.h"
#include "text/date.h"

namespace lumatrak {

// Every system's figures over the whole store: each year its files hold,
// walked in calendar order (1969 first, 2068 last, as the dates of every
// output read the two-digit years), with no address list applied: a
// monitoring feed wants every link.
struct StoreWideSums {
  // The last day the store holds (an index entry set, with records or
  // none); month 0 when it holds no day.
  DateTriple lastStoredDay;
  std::vector<SystemTotals> systems;  // in address order
  std::vector<SystemLinks> links;     // by the index of `systems`
};

// Sums the whole store, reading the link figures through `links` (which
// must be given: the last day seen comes with them). Walk dates carry years
// 69 to 168 (1969 to 2068). File errors throw FatalIoError.
StoreWideSums SumWholeStore(FileSystem& fs, const LinkSourceMaker& links);

// For each of `addresses`, the last day in the whole store with traffic or
// a session that ended OK (a walk date: 69 to 168 for 1969 to 2068); month
// 0 for an address the store never saw so. Reads the years from the latest
// back and stops once every address has its day, so the systems of a
// recent range cost about a year's walk. File errors throw FatalIoError.
std::vector<DateTriple> StoreLastSeen(FileSystem& fs, std::span<const NodeAddress> addresses,
                                      const LinkSourceMaker& links);

// The last day the store holds, as SumWholeStore tells it, without the walk.
DateTriple StoreLastStoredDay(FileSystem& fs);

// For each of a range's systems, the last day in the whole store with
// traffic or a session that ended OK, given its last such day in the range
// (`inRange`, by the index of `addresses`; month 0 for none; walk dates of
// the range from `start` to `end`). Only the years from the end's on and,
// for systems the range never saw so, the years from the start's back are
// read. The days returned carry years 69 to 168, as StoreLastSeen's.
std::vector<DateTriple> StoreLastSeenOfRange(FileSystem& fs, std::span<const NodeAddress> addresses,
                                             std::span<const DateTriple> inRange,
                                             const DateTriple& start, const DateTriple& end,
                                             const LinkSourceMaker& links);

}  // namespace lumatrak
