#include "report/report_walk.h"

#include "store/format.h"
#include "store/year_index.h"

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
bool FindIndexedYear(StatisticsStore& store, WalkPosition& position, int end_year) {
  while (position.year <= end_year) {
    if (store.LoadYearIndex(FileYear(position.year))) return true;
    position = {1, 1, position.year + 1};
  }
  return false;
}

}  // namespace

int FileYear(int year) { return year < 100 ? year : year - 100; }

void ReadStoredRange(StatisticsStore& store, const DateTriple& start, const DateTriple& end,
                     SystemList& list) {
  WalkPosition position{start.month, start.day, start.year};
  if (!FindIndexedYear(store, position, end.year)) return;
  for (;;) {
    // Only a start date can lie outside the index; IsDayStored takes it as not stored.
    if (store.IsDayStored(position.month, position.day)) {
      store.ReadStoredDay(list, FileYear(position.year), position.month, position.day);
    }
    if (IsEnd(position, end)) return;
    if (position.day >= kDaysPerMonth) {
      position.day = 1;
      ++position.month;
    } else {
      ++position.day;
    }
    if (position.month > kMonths) {
      position = {1, 1, position.year + 1};
      if (!FindIndexedYear(store, position, end.year)) return;
    }
  }
}

}  // namespace lumatrak
