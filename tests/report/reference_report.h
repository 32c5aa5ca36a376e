#pragma once

// The report as it was made before the shared model: a walk that reads each
// stored day through StatisticsStore::ReadStoredDay into the ordered
// SystemList, merging record by record with AddReal6, then the totals added
// up in address order. Kept as the reference the faster merge must equal.

#include <cstdint>
#include <utility>

#include "filters/address_filters.h"
#include "platform/platform.h"
#include "report/range_walk.h"
#include "report/report_outputs.h"
#include "settings/settings.h"
#include "store/format.h"
#include "store/statistics_store.h"
#include "store/system_list.h"

namespace lumatrak::reference {

inline bool FindIndexedYear(StatisticsStore& store, int& month, int& day, int& year, int endYear) {
  while (year <= endYear) {
    if (store.LoadYearIndex(FileYear(year))) return true;
    month = 1;
    day = 1;
    ++year;
  }
  return false;
}

inline void ReadStoredRange(StatisticsStore& store, const DateTriple& start, const DateTriple& end,
                            SystemList& list) {
  int month = start.month;
  int day = start.day;
  int year = start.year;
  if (!FindIndexedYear(store, month, day, year, end.year)) return;
  for (;;) {
    if (store.IsDayStored(month, day)) store.ReadStoredDay(list, FileYear(year), month, day);
    if (month == end.month && day == end.day && year == end.year) return;
    if (day >= kDaysPerMonth) {
      day = 1;
      ++month;
    } else {
      ++day;
    }
    if (month > kMonths) {
      month = 1;
      day = 1;
      ++year;
      if (!FindIndexedYear(store, month, day, year, end.year)) return;
    }
  }
}

inline bool IsAfter(const DateTriple& a, const DateTriple& b) {
  if (a.year != b.year) return a.year > b.year;
  if (a.month != b.month) return a.month > b.month;
  return a.day > b.day;
}

// The merged systems of the range (all of them, before the address lists),
// or false when the dates do not make a report. Settles the dates in place.
inline bool MergeRange(Platform& platform, Settings& settings, SystemList& list) {
  DateTriple& start = settings.startDate;
  DateTriple& end = settings.endDate;
  if (end.year < 10 && start.year > 90) end.year = static_cast<uint16_t>(end.year + 100);
  if (!start.valid() || !end.valid()) return false;
  if (IsAfter(start, end)) std::swap(start, end);
  StatisticsStore store(platform.fs);
  ReadStoredRange(store, start, end, list);
  return true;
}

inline void RunReport(Platform& platform, Settings& settings, const AddressFilters& filters) {
  SystemList list;
  if (!MergeRange(platform, settings, list) || list.empty()) return;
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

}  // namespace lumatrak::reference
