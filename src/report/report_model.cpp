#include "report/report_model.h"

#include "report/range_merge.h"
#include "report/range_walk.h"

namespace lumatrak {

ReportModel BuildReportModel(FileSystem& fs, const DateTriple& start, const DateTriple& end,
                             const AddressFilters& filters, DayRowSink* rows) {
  ReportModel model;
  model.start = start;
  model.end = end;
  model.series = TrafficSeries(start, end);
  RangeMerge merge(filters, model.series, rows);
  WalkStoredRange(fs, start, end, merge);
  model.anyStored = merge.anyRecord();
  model.systems = merge.PassingSystems();
  // In address order, as the text report adds them up.
  for (const SystemTotals& system : model.systems) {
    ++model.totals.systems;
    model.totals.bytesSent = AddReal6(model.totals.bytesSent, system.bytesSent);
    model.totals.bytesReceived = AddReal6(model.totals.bytesReceived, system.bytesReceived);
    model.totals.sendSeconds += system.sendSeconds;
    model.totals.receiveSeconds += system.receiveSeconds;
  }
  return model;
}

}  // namespace lumatrak
