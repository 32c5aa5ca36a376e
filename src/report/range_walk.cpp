#include "report/range_walk.h"

#include <vector>

#include "store/format.h"
#include "store/statistics_store.h"
#include "store/stored_day_reader.h"

namespace lumatrak {
namespace {

// Plain ints, so that stepping past the last year cannot wrap.
struct WalkPosition {
  int month;
  int day;
  int year;
};

bool IsEnd(const WalkPosition& position, const DateTriple& end) {
  return position.month == end.month && position.day == end.day && position.year == end.year;
}

// Moves the position to the first year from its own up to the end year that
// has an index file, loading that index; false when there is none.
bool FindIndexedYear(StatisticsStore& store, WalkPosition& position, int end_year,
                     LinkFigureSource* links) {
  while (position.year <= end_year) {
    if (store.LoadYearIndex(FileYear(position.year))) {
      if (links != nullptr) links->BeginYear(FileYear(position.year));
      return true;
    }
    position = {1, 1, position.year + 1};
  }
  return false;
}

void VisitDay(StoredDayReader& reader, const StatisticsStore& store, const WalkPosition& position,
              StoredDayVisitor& visitor, LinkFigureSource* links,
              std::vector<LinkFigures>& figures) {
  const IndexEntry& entry = store.index().At(position.month, position.day);
  reader.BeginDay(FileYear(position.year), entry);
  visitor.BeginDay({static_cast<uint16_t>(position.month), static_cast<uint16_t>(position.day),
                    static_cast<uint16_t>(position.year)});
  const uint8_t* records = nullptr;
  int64_t first = entry.first;  // the record number of the run's first record
  while (const size_t count = reader.NextRecords(&records)) {
    if (links == nullptr) {
      visitor.Records(records, nullptr, count);
    } else {
      if (figures.size() < count) figures.resize(count);
      links->Read(first, count, figures.data());
      visitor.Records(records, figures.data(), count);
    }
    first += static_cast<int64_t>(count);
  }
  visitor.EndDay();
}

void EndYear(StoredDayReader& reader, LinkFigureSource* links) {
  reader.EndYear();
  if (links != nullptr) links->EndYear();
}

}  // namespace

int FileYear(int year) { return year < 100 ? year : year - 100; }

int64_t WalkPositionNumber(const DateTriple& date) {
  return (int64_t{date.year} * kMonths + date.month - 1) * kDaysPerMonth + date.day - 1;
}

DateTriple WalkPositionOfNumber(int64_t number) {
  const int64_t months = number / kDaysPerMonth;
  return {static_cast<uint16_t>(months % kMonths + 1),
          static_cast<uint16_t>(number % kDaysPerMonth + 1),
          static_cast<uint16_t>(months / kMonths)};
}

void WalkStoredRange(FileSystem& fs, const DateTriple& start, const DateTriple& end,
                     StoredDayVisitor& visitor, LinkFigureSource* links) {
  StatisticsStore store(fs);
  StoredDayReader reader(fs);
  std::vector<LinkFigures> figures;
  WalkPosition position{start.month, start.day, start.year};
  if (!FindIndexedYear(store, position, end.year, links)) return;
  for (;;) {
    // Only a start date can lie outside the index; IsDayStored takes it as not stored.
    if (store.IsDayStored(position.month, position.day)) {
      VisitDay(reader, store, position, visitor, links, figures);
    }
    if (IsEnd(position, end)) break;
    if (position.day >= kDaysPerMonth) {
      position.day = 1;
      ++position.month;
    } else {
      ++position.day;
    }
    if (position.month > kMonths) {
      EndYear(reader, links);
      position = {1, 1, position.year + 1};
      if (!FindIndexedYear(store, position, end.year, links)) return;
    }
  }
  EndYear(reader, links);
}

}  // namespace lumatrak
