#include "report/run_report.h"

#include <cstdint>
#include <utility>

#include "report/report_outputs.h"
#include "report/report_walk.h"
#include "store/statistics_store.h"
#include "store/system_list.h"

namespace lumatrak {
namespace {

bool IsAfter(const DateTriple& a, const DateTriple& b) {
  if (a.year != b.year) return a.year > b.year;
  if (a.month != b.month) return a.month > b.month;
  return a.day > b.day;
}

}  // namespace

void RunReport(Platform& platform, Settings& settings, const AddressFilters& filters) {
  DateTriple& start = settings.startDate;
  DateTriple& end = settings.endDate;
  // Looked at before the dates are ordered, so 1/10/02 to 12/20/98 stays
  // a range over the two-digit years.
  if (end.year < 10 && start.year > 90) end.year = static_cast<uint16_t>(end.year + 100);
  if (!start.valid() || !end.valid()) return;
  if (IsAfter(start, end)) std::swap(start, end);

  SystemList list;
  StatisticsStore store(platform.fs);
  ReadStoredRange(store, start, end, list);
  if (list.empty()) return;

  // Seconds are summed wider than the per-system totals, so no total wraps.
  int64_t systems = 0;
  __int128 sendSeconds = 0;
  __int128 receiveSeconds = 0;
  Real6 bytesSent;
  Real6 bytesReceived;
  ReportOutputs outputs(platform, settings);
  outputs.BeginReport();
  for (const SystemTotals& system : list) {
    if (!PassesAddressFilters(system.address, filters)) continue;
    ++systems;
    bytesSent = AddReal6(bytesSent, system.bytesSent);
    bytesReceived = AddReal6(bytesReceived, system.bytesReceived);
    sendSeconds += system.sendSeconds;
    receiveSeconds += system.receiveSeconds;
    outputs.WriteSystemLine(system);
  }
  outputs.EndReport(systems, sendSeconds, receiveSeconds, bytesSent, bytesReceived);
}

}  // namespace lumatrak
