#pragma once

#include <chrono>
#include <vector>

#include "harvest/harvest_state.h"
#include "platform/clock.h"
#include "store/year_index.h"
#include "text/date.h"

namespace lumatrak {

// Which days a harvest stores, and when it saves the index and takes the
// store's lock: plain bookkeeping on the reading thread, doing no file work
// itself. The day-by-day questions are asked in the order of the log; the
// store's side (NoteHandedOver, the saves, the lock) in the order the ended
// days are stored, which may be some days behind.
//
// Nothing is written, and the store is not locked, until the first day with
// systems is stored: a run with nothing new to store changes no file, works
// on a read-only store and never waits for another harvest. From then on the
// harvest holds the store's lock to its end. The held index is saved at a
// change of year, at the end, and at the end of a day when kCheckpoint has
// passed since the last save, so a stop repeats at most the days (and their
// requests) stored since then; an index that did not change is not written.
class DayDecisions {
 public:
  static constexpr std::chrono::milliseconds kCheckpoint{2000};

  // What a dated line does to the day open.
  enum class Step {
    kPassed,   // a date the index has no entry for, or today: the line is passed over
    kSameDay,  // the line belongs to the day open
    kNewDay,   // ends the day open and opens its own
    kNewYear,  // the same, in another year: its index is to be held first
  };

  explicit DayDecisions(Clock& clock);

  // The step a line of date `d` makes. Reads the clock at every new date.
  Step Enter(const DateTriple& d);
  // Ends the open day; whether it was harvested, and so is to be stored.
  bool EndDay();
  // Opens `d` once what decides it is known (its year's index, the ended
  // days of its date stored); whether its lines are harvested.
  bool OpenDay(const DateTriple& d);

  bool harvesting() const { return state_.harvesting; }
  const DateTriple& currentDay() const { return state_.currentDay; }
  // A day not harvested came between the last harvested day and the open one.
  bool afterDayPassedOver() const { return startsAfterPassedDay_; }

  // Days not to be stored by this harvest, whatever the logs hold of them.
  void BlockDay(const DateTriple& d);
  void BlockOpenDay();
  // The date of the next line entered that is not today.
  void BlockNextDay() { blockNext_ = true; }
  bool IsBlocked(const DateTriple& d) const;

  // The index of the open day's year as loaded from its file; the days
  // handed over before are of another year or in it already.
  void HoldIndex(const YearIndex& index);
  // Stored by another run or handed over by this one.
  bool IsDayStored(int month, int day) const;

  // The lock is taken before the first day with records is handed over,
  // and held to the end.
  bool LockDue() const { return !locked_; }
  bool locked() const { return locked_; }
  void NoteLocked() { locked_ = true; }

  // The records of `day` are handed over to the store's thread.
  void NoteHandedOver(const DateTriple& day);
  // Whether the held index names records its file does not.
  bool SaveDue() const { return changed_; }
  // Whether kCheckpoint has passed since the last save; reads the clock.
  bool CheckpointDue();
  // The held index of `year` is being saved.
  void NoteSaved(int year);
  // Whether this run saves the index of `year`: loading it waits for that.
  bool SavesYear(int year) const;

 private:
  // Whether d was today at any reading of the clock; reads it again.
  bool IsToday(const DateTriple& d);

  Clock& clock_;
  HarvestState state_;
  std::vector<DateTriple> blocked_;
  bool blockNext_ = false;
  // A day not harvested was entered since the last harvested day ended;
  // and so before the open day.
  bool dayPassedOver_ = false;
  bool startsAfterPassedDay_ = false;
  // The held index as loaded, and the days handed over since with records.
  YearIndex index_;
  std::vector<bool> handedOver_;
  bool changed_ = false;  // records handed over since the last save
  bool locked_ = false;
  std::vector<int> savedYears_;
  std::chrono::milliseconds lastSave_;
};

}  // namespace lumatrak
