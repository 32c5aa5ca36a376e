#include "harvest/day_decisions.h"

#include <algorithm>
#include <utility>

namespace lumatrak {
namespace {

size_t DayNumber(int month, int day) {
  return static_cast<size_t>((month - 1) * kDaysPerMonth + (day - 1));
}

}  // namespace

DayDecisions::DayDecisions(Clock& clock)
    : clock_(clock), handedOver_(kMonths * kDaysPerMonth), lastSave_(clock.Monotonic()) {
  state_.todays.push_back(Today(clock));
}

DayDecisions::Step DayDecisions::Enter(const DateTriple& d) {
  // A date the index has no entry for (13/5/94, 3/0/94) is read as no date.
  if (!YearIndex::InRange(d.month, d.day)) return Step::kPassed;
  if (blockNext_) {
    blockNext_ = false;
    if (!IsToday(d)) BlockDay(d);
  }
  if (d == state_.currentDay) return Step::kSameDay;
  if (IsToday(d)) return Step::kPassed;
  if (!state_.currentDay.valid() || d.year != state_.currentDay.year) return Step::kNewYear;
  return Step::kNewDay;
}

// The clock is read at every new day, not once: a harvest still reading a
// growing log after midnight must not store the first lines of the new day
// and then skip its rest for good. A date once today stays skipped, so the
// tail of the old day is not stored after midnight without its head either.
bool DayDecisions::IsToday(const DateTriple& d) {
  std::vector<DateTriple>& todays = state_.todays;
  if (std::find(todays.begin(), todays.end(), d) != todays.end()) return true;
  const DateTriple now = Today(clock_);
  if (std::find(todays.begin(), todays.end(), now) != todays.end()) return false;
  todays.push_back(now);
  return d == now;
}

bool DayDecisions::EndDay() { return std::exchange(state_.harvesting, false); }

// A day is harvested when its entry is empty at the moment its first line
// is met; a stored day is skipped whole.
bool DayDecisions::OpenDay(const DateTriple& d) {
  state_.harvesting = !IsDayStored(d.month, d.day) && !IsBlocked(d);
  state_.currentDay = d;
  if (!state_.harvesting) {
    // A request is followed up by the log's next day, not by one a later
    // run harvests: what a rerun stores may not hang on what is stored.
    dayPassedOver_ = true;
    return false;
  }
  startsAfterPassedDay_ = std::exchange(dayPassedOver_, false);
  return true;
}

void DayDecisions::BlockDay(const DateTriple& d) {
  if (!IsBlocked(d)) blocked_.push_back(d);
}

void DayDecisions::BlockOpenDay() {
  if (state_.currentDay.valid()) BlockDay(state_.currentDay);
}

bool DayDecisions::IsBlocked(const DateTriple& d) const {
  return std::find(blocked_.begin(), blocked_.end(), d) != blocked_.end();
}

void DayDecisions::HoldIndex(const YearIndex& index) {
  index_ = index;
  state_.indexHeld = true;
  std::fill(handedOver_.begin(), handedOver_.end(), false);
  changed_ = false;
}

bool DayDecisions::IsDayStored(int month, int day) const {
  if (!YearIndex::InRange(month, day)) return false;
  return index_.At(month, day).first != 0 || handedOver_[DayNumber(month, day)];
}

void DayDecisions::NoteHandedOver(const DateTriple& day) {
  changed_ = true;
  handedOver_[DayNumber(day.month, day.day)] = true;
}

bool DayDecisions::CheckpointDue() { return clock_.Monotonic() - lastSave_ >= kCheckpoint; }

void DayDecisions::NoteSaved(int year) {
  changed_ = false;
  if (!SavesYear(year)) savedYears_.push_back(year);
  lastSave_ = clock_.Monotonic();
}

bool DayDecisions::SavesYear(int year) const {
  return std::find(savedYears_.begin(), savedYears_.end(), year) != savedYears_.end();
}

}  // namespace lumatrak
