#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "filters/address_filters.h"
#include "platform/file_system.h"
#include "report/day_totals.h"
#include "report/link_sums.h"
#include "report/range_walk.h"
#include "report/traffic_series.h"
#include "store/exact_byte_sum.h"
#include "store/node_address.h"
#include "store/real6.h"
#include "store/system_list.h"
#include "text/date.h"

namespace lumatrak {

// The five totals of the systems that pass the address lists. Seconds are
// summed wider than the per-system totals, so no total wraps.
struct ReportTotals {
  int64_t systems = 0;
  __int128 sendSeconds = 0;
  __int128 receiveSeconds = 0;
  Real6 bytesSent;
  Real6 bytesReceived;
};

// One system's link figures over the range, beside its SystemTotals.
struct SystemLinks {
  LinkSums sums;
  // The last walked day with traffic or a session that ended OK; month 0
  // when the range holds none.
  DateTriple lastSeen;
};

// Everything the outputs show about a range: read once from the store,
// rendered by the text report, the CSV and the HTML page alike.
struct ReportModel {
  DateTriple start;  // the range as the title shows it
  DateTriple end;
  // Whether the range holds a stored record at all, whatever the address
  // lists let through; the text report is written only when it does.
  bool anyStored = false;
  std::vector<SystemTotals> systems;  // those that pass, in address order
  ReportTotals totals;
  TrafficSeries series;  // the bytes of the systems that pass, per step
  // Each walked day that holds a record of a system that passes, in date
  // order: a few thousand over decades, so every model keeps them.
  std::vector<DayTotals> days;
  // Whether the link figures were read; only then are `links` and
  // `linkTotals` filled, and the series' points carry them too.
  bool linksRead = false;
  std::vector<SystemLinks> links;  // by the index of `systems`
  LinkSums linkTotals;             // of the systems that pass
};

// One system's stored traffic of one day, after the address lists.
struct DayRow {
  DateTriple date;  // the walk date: its year may be 100 to 198
  NodeAddress address;
  uint32_t system;  // the system's number in this walk: 0, 1, 2... as first met
  const ExactByteSum& bytesSent;
  const ExactByteSum& bytesReceived;
  int64_t sendSeconds;
  int64_t receiveSeconds;
  const LinkFigures* links;  // the row's link figures; null when they are not read
};

// Takes the day rows as the walk makes them, in date then address order,
// so no output needs to hold them.
class DayRowSink {
 public:
  virtual ~DayRowSink() = default;
  virtual void Row(const DayRow& row) = 0;
};

// Makes a source of link figures for one walk; a model built in two halves
// makes one per half, each read on its own thread.
using LinkSourceMaker = std::function<std::unique_ptr<LinkFigureSource>()>;

// Walks the stored days from start to end (start not after end), merging
// each system's records in calendar and file order with sums equal to
// AddReal6 applied record by record. A day's records of one system make one
// row for `rows` when it is given. With `links`, the link figures are read
// and summed beside the traffic; without, none is read. File errors throw
// FatalIoError.
//
// Without rows, a range of two months or more is merged in two halves at
// once (see BuildReportModelInTwoHalves): the rows must come in date order,
// one half's after the other's, and only the merge of a range's systems can
// be put together from its halves.
ReportModel BuildReportModel(FileSystem& fs, const DateTriple& start, const DateTriple& end,
                             const AddressFilters& filters, DayRowSink* rows = nullptr,
                             const LinkSourceMaker& links = {});

// The same model, without rows, from two merges at once: this thread merges
// the walk positions from start up to the one before `secondHalf`, another
// thread those from `secondHalf` to end (start before secondHalf, not after
// end; both on the walk's grid of 12 x 31 positions), and the second merge
// is appended to the first where every sum is certainly what one merge
// would reach (see RangeMerge::TryAppend). Where one is not, the first
// merge walks on over the second half itself, as one merge would, and
// *redone (when given) is set. The failure the one walk would meet first
// is the one thrown.
ReportModel BuildReportModelInTwoHalves(FileSystem& fs, const DateTriple& start,
                                        const DateTriple& end, const AddressFilters& filters,
                                        const DateTriple& secondHalf, bool* redone = nullptr,
                                        const LinkSourceMaker& links = {});

}  // namespace lumatrak
