#include "harvest/day_scan.h"

#include <algorithm>
#include <vector>

#include "store/year_file_name.h"
#include "store/year_index.h"

namespace lumatrak {

DayScan::DayScan(Platform& platform, const Settings& settings)
    : platform_(platform),
      store_(platform.fs),
      requests_{platform.fs, settings.fileRequestLog},
      lastSave_(platform.clock.Monotonic()) {
  state_.todays.push_back(Today(platform.clock));
}

bool DayScan::EnterLine(const DateTriple& d) {
  // A date the index has no entry for (13/5/94, 3/0/94) is read as no date.
  if (!YearIndex::InRange(d.month, d.day)) return false;
  if (d == state_.currentDay) return state_.harvesting;
  if (IsToday(d)) return false;
  if (!state_.currentDay.valid() || d.year != state_.currentDay.year) {
    YearChange(d);
  } else {
    DayChange(d);
  }
  return state_.harvesting;
}

// The clock is read at every new day, not once: a harvest still reading a
// growing log after midnight must not store the first lines of the new day
// and then skip its rest for good. A date once today stays skipped, so the
// tail of the old day is not stored after midnight without its head either.
bool DayScan::IsToday(const DateTriple& d) {
  std::vector<DateTriple>& todays = state_.todays;
  if (std::find(todays.begin(), todays.end(), d) != todays.end()) return true;
  const DateTriple now = Today(platform_.clock);
  if (std::find(todays.begin(), todays.end(), now) != todays.end()) return false;
  todays.push_back(now);
  return d == now;
}

void DayScan::Finish() {
  EndDay();
  SaveIndex();
  requests_.Close();
  lock_.reset();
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
  if (!store_.changed()) return;
  requests_.Flush();
  store_.SaveYearIndex(state_.currentDay.year);
  lastSave_ = platform_.clock.Monotonic();
}

void DayScan::DayChange(const DateTriple& d) {
  EndDay();
  StartDay(d);
}

void DayScan::EndDay() {
  if (!state_.harvesting) return;
  state_.harvesting = false;
  if (tally_.empty()) {
    // Nothing to write: a request entry needs a system of the day.
    store_.FlushDay(std::vector<DayRecord>(), state_.currentDay);
    requests_.DropDay();
    return;
  }
  if (!LockForDay(state_.currentDay)) {
    tally_.Clear();
    requests_.DropDay();
    return;
  }
  store_.FlushDay(tally_.Records(), state_.currentDay);
  tally_.Clear();
  requests_.CommitDay();
  if (platform_.clock.Monotonic() - lastSave_ >= kCheckpoint) SaveIndex();
}

bool DayScan::LockForDay(const DateTriple& day) {
  if (lock_) return true;
  lock_ = platform_.fs.LockFile(kStoreLockFile);
  store_.LoadYearIndex(day.year);
  return !store_.IsDayStored(day.month, day.day);
}

// A day is harvested when its entry is empty at the moment its first line
// is met; a stored day is skipped whole.
void DayScan::StartDay(const DateTriple& d) {
  state_.harvesting = !store_.IsDayStored(d.month, d.day);
  state_.currentDay = d;
}

}  // namespace lumatrak
