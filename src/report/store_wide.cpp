#include "report/store_wide.h"

#include <algorithm>

#include "filters/address_filters.h"
#include "report/calendar.h"
#include "report/range_walk.h"
#include "store/format.h"
#include "store/store_files.h"
#include "store/stored_days.h"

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

std::vector<DateTriple> StoreLastSeen(FileSystem& fs, std::span<const NodeAddress> addresses,
                                      const LinkSourceMaker& links) {
  std::vector<DateTriple> seen(addresses.size());
  size_t missing = addresses.size();
  const std::vector<IndexedYear> years = IndexedYears(fs);
  const AddressFilters everyone;
  for (auto year = years.rbegin(); year != years.rend() && missing > 0; ++year) {
    const ReportModel model = BuildReportModel(fs, FirstDay(year->walkYear),
                                               LastDay(year->walkYear), everyone, nullptr, links);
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
  return seen;
}

}  // namespace lumatrak
