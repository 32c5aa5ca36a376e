#include "harvest/day_scan.h"

#include "store/year_index.h"

namespace lumatrak {

DayScan::DayScan(Platform& platform, const Settings& settings)
    : store_(platform.fs), requests_{platform.fs, settings.fileRequestLog} {
  state_.today = Today(platform.clock);
}

bool DayScan::EnterLine(const DateTriple& d) {
  // A date the index has no entry for (13/5/94, 3/0/94) is read as no date.
  if (!YearIndex::InRange(d.month, d.day)) return false;
  if (d == state_.today) return false;
  if (!state_.currentDay.valid() || d.year != state_.currentDay.year) {
    YearChange(d);
  } else if (d.month != state_.currentDay.month || d.day != state_.currentDay.day) {
    DayChange(d);
  }
  return state_.harvesting;
}

void DayScan::Finish() {
  EndDay();
  SaveIndex();
  requests_.Close();
}

// The old day's entry goes into the held index before that index is saved.
void DayScan::YearChange(const DateTriple& d) {
  EndDay();
  SaveIndex();
  store_.LoadYearIndex(d.year);
  state_.indexHeld = true;
  StartDay(d);
}

// The requests of the days an index names are on disk before the index.
void DayScan::SaveIndex() {
  if (!state_.indexHeld) return;
  requests_.Flush();
  store_.SaveYearIndex(state_.currentDay.year);
}

void DayScan::DayChange(const DateTriple& d) {
  EndDay();
  StartDay(d);
}

void DayScan::EndDay() {
  if (!state_.harvesting) return;
  store_.FlushDay(systems_, state_.currentDay);
  state_.harvesting = false;
}

// A day is harvested when its entry is empty at the moment its first line
// is met; a stored day is skipped whole.
void DayScan::StartDay(const DateTriple& d) {
  state_.harvesting = !store_.IsDayStored(d.month, d.day);
  state_.currentDay = d;
}

}  // namespace lumatrak
