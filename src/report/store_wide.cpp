#include "report/store_wide.h"

#include <algorithm>
#include <utility>

#include "filters/address_filters.h"
#include "report/calendar.h"
#include "report/range_walk.h"
#include "store/format.h"
#include "store/store_files.h"
#include "store/stored_days.h"
#include "store/year_index.h"

namespace lumatrak {
namespace {

// A year of the store with its index file, by the walk year that puts the
// years in calendar order: 69 to 99, then 100 to 168 for 2000 to 2068.
struct IndexedYear {
  int walkYear;
  std::string indexName;
};

int WalkYearOf(int fileYear) { return IsoYear(fileYear) - 1900; }

// The years whose index file is there, oldest first. A year with a day
// data file alone holds no day the walk would read.
std::vector<IndexedYear> IndexedYears(FileSystem& fs) {
  std::vector<IndexedYear> years;
  for (const YearFiles& files : ListYearFiles(fs)) {
    if (files.indexNames.empty()) continue;
    years.push_back({WalkYearOf(files.year), files.indexNames.front()});
  }
  std::sort(years.begin(), years.end(),
            [](const IndexedYear& a, const IndexedYear& b) { return a.walkYear < b.walkYear; });
  return years;
}

DateTriple FirstDay(int walkYear) { return {1, 1, static_cast<uint16_t>(walkYear)}; }
DateTriple LastDay(int walkYear) {
  return {kMonths, kDaysPerMonth, static_cast<uint16_t>(walkYear)};
}

DateTriple LastStoredDay(FileSystem& fs, const std::vector<IndexedYear>& years) {
  for (auto year = years.rbegin(); year != years.rend(); ++year) {
    const IndexReading reading = ReadIndexForLook(fs, year->indexName);
    if (!reading.whole()) continue;
    const std::vector<DateTriple> days = StoredDays(reading.index, year->walkYear);
    if (!days.empty()) return days.back();
  }
  return {};
}

}  // namespace

StoreWideSums SumWholeStore(FileSystem& fs, const LinkSourceMaker& links) {
  const std::vector<IndexedYear> years = IndexedYears(fs);
  StoreWideSums sums;
  if (years.empty()) return sums;
  const AddressFilters everyone;
  const DateTriple start = FirstDay(years.front().walkYear);
  const DateTriple end = LastDay(years.back().walkYear);
  // Two halves of about as many years each, wherever the gaps lie; one
  // year is halved by the model itself.
  ReportModel model =
      years.size() >= 2
          ? BuildReportModelInTwoHalves(fs, start, end, everyone,
                                        FirstDay(years[years.size() / 2].walkYear), nullptr, links)
          : BuildReportModel(fs, start, end, everyone, nullptr, links);
  sums.systems = std::move(model.systems);
  sums.links = std::move(model.links);
  // After the walk, which has stopped at a short index already.
  sums.lastStoredDay = LastStoredDay(fs, years);
  return sums;
}

namespace {

// Stretches of the store's days to look for last days in, newest first,
// none overlapping the next.
using Stretches = std::vector<std::pair<DateTriple, DateTriple>>;

Stretches WholeYears(std::span<const IndexedYear> years) {
  Stretches stretches;
  for (auto year = years.rbegin(); year != years.rend(); ++year) {
    stretches.emplace_back(FirstDay(year->walkYear), LastDay(year->walkYear));
  }
  return stretches;
}

// Walks the stretches until every address without a day has one.
void FindLastSeen(FileSystem& fs, std::span<const NodeAddress> addresses,
                  const LinkSourceMaker& links, const Stretches& stretches,
                  std::vector<DateTriple>& seen) {
  auto missing = static_cast<size_t>(
      std::count_if(seen.begin(), seen.end(), [](const DateTriple& d) { return !d.valid(); }));
  const AddressFilters everyone;
  for (auto stretch = stretches.begin(); stretch != stretches.end() && missing > 0; ++stretch) {
    const ReportModel model =
        BuildReportModel(fs, stretch->first, stretch->second, everyone, nullptr, links);
    for (size_t i = 0; i < addresses.size(); ++i) {
      if (seen[i].valid()) continue;
      const auto found = std::lower_bound(
          model.systems.begin(), model.systems.end(), addresses[i],
          [](const SystemTotals& system, const NodeAddress& a) { return system.address < a; });
      if (found == model.systems.end() || found->address != addresses[i]) continue;
      const DateTriple& last = model.links[found - model.systems.begin()].lastSeen;
      if (!last.valid()) continue;
      seen[i] = last;
      --missing;
    }
  }
}

// A walk date of a report's range as the store-wide walk dates it.
DateTriple StoreWideDate(const DateTriple& date) {
  return {date.month, date.day, static_cast<uint16_t>(WalkYearOf(date.year))};
}

bool OnGrid(const DateTriple& date) { return YearIndex::InRange(date.month, date.day); }

}  // namespace

std::vector<DateTriple> StoreLastSeen(FileSystem& fs, std::span<const NodeAddress> addresses,
                                      const LinkSourceMaker& links) {
  std::vector<DateTriple> seen(addresses.size());
  FindLastSeen(fs, addresses, links, WholeYears(IndexedYears(fs)), seen);
  return seen;
}

DateTriple StoreLastStoredDay(FileSystem& fs) { return LastStoredDay(fs, IndexedYears(fs)); }

std::vector<DateTriple> StoreLastSeenOfRange(FileSystem& fs, std::span<const NodeAddress> addresses,
                                             std::span<const DateTriple> inRange,
                                             const DateTriple& start, const DateTriple& end,
                                             const LinkSourceMaker& links) {
  const std::vector<IndexedYear> years = IndexedYears(fs);
  const DateTriple first = StoreWideDate(start);
  const DateTriple last = StoreWideDate(end);
  const auto from = [&years](int walkYear) {
    return std::lower_bound(
        years.begin(), years.end(), walkYear,
        [](const IndexedYear& year, int wanted) { return year.walkYear < wanted; });
  };
  // The days after the range first: one there is later than any the range
  // saw. An end off the calendar reads on to December 31, so its whole year
  // is looked at again, which a last day does not mind.
  Stretches after = WholeYears(std::span(from(last.year + 1), years.end()));
  const DateTriple afterEnd =
      OnGrid(last) ? WalkPositionOfNumber(WalkPositionNumber(last) + 1) : FirstDay(last.year);
  if (afterEnd.year == last.year) after.emplace_back(afterEnd, LastDay(last.year));
  std::vector<DateTriple> seen(addresses.size());
  FindLastSeen(fs, addresses, links, after, seen);
  for (size_t i = 0; i < seen.size(); ++i) {
    if (!seen[i].valid() && i < inRange.size() && inRange[i].valid()) {
      seen[i] = StoreWideDate(inRange[i]);
    }
  }
  // A system the range never saw so may have been seen before it.
  Stretches before;
  const DateTriple beforeStart =
      OnGrid(first) ? WalkPositionOfNumber(WalkPositionNumber(first) - 1) : LastDay(first.year);
  if (beforeStart.year == first.year) before.emplace_back(FirstDay(first.year), beforeStart);
  const Stretches older = WholeYears(std::span(years.begin(), from(first.year)));
  before.insert(before.end(), older.begin(), older.end());
  FindLastSeen(fs, addresses, links, before, seen);
  return seen;
}

}  // namespace lumatrak
