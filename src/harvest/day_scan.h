#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <vector>

#include "harvest/day_parse.h"
#include "harvest/day_parser.h"
#include "harvest/file_request.h"
#include "harvest/harvest_state.h"
#include "platform/ordered_jobs.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "store/statistics_store.h"
#include "text/date.h"

namespace lumatrak {

// The day-by-day bookkeeping that every log format shares: which day a dated
// line belongs to, whether that day is harvested, storing each day when it
// ends and saving each year's index. A format's reader dates its lines, hands
// each date to EnterLine and, for a harvested line, books into tally().
//
// Nothing is written, and the store is not locked, until the first day with
// systems ends: a run with nothing new to store changes no file, works on a
// read-only store and never waits for another harvest. From then on the
// harvest holds the store's lock to its end. The held index is saved at a
// change of year, at the end, and at the end of a day when kCheckpoint has
// passed since the last save, so a stop repeats at most the days (and their
// requests) stored since then; an index that did not change is not written.
// File failures throw FatalIoError.
//
// The store is written on a thread of its own (OrderedJobs), in the order
// the work was made, while the log is read on: each day's records and
// requests, each index save. This thread keeps reading the indexes, so
// every kind of file operation keeps its place in that order; it waits for
// the store's thread only where its own operation would otherwise pass one
// of the same kind, or read a file that thread may still change.
//
// Once the store is locked, a format that can (ParseDaysAside) has some of
// its days parsed on a second thread (DayParser): a day's lines go there
// while the next days are read, and each ended day is stored kStoreAfter day
// ends later, in the order of the log: a fixed count, so the file
// operations come in the same order in every run. What is stored, and the
// order of the store's own file operations, are as if each day were stored
// at its end: a date that comes back, a new year, a log's end (Settle) and
// the end wait for the ended days to be stored first. Before the lock each
// day is stored at its end: the first one stored may find days stored by
// another harvest, which changes what the next days are.
class DayScan : public CarryResolver {
 public:
  static constexpr std::chrono::milliseconds kCheckpoint{2000};

  DayScan(Platform& platform, const Settings& settings);

  // Enters a line of date `d`. Today's lines and dates the index has no entry
  // for are passed over; a new date ends the current day (storing it when it
  // was harvested) and opens its own. Returns whether the line belongs to a
  // harvested day.
  bool EnterLine(const DateTriple& d);

  // Stores the open day and saves the held index; closes the request log.
  void Finish();

  // Stores the days waiting for it and waits until the store's thread has
  // done everything handed to it, before the caller works on a file itself
  // (a log's seek or close). The open day's lines are parsed here from now
  // on, until ParseDaysAside is called again.
  void Settle();

  // Days that are not to be stored by this harvest, whatever the logs hold
  // of them: their lines are passed over, and an ended one is dropped. For
  // days a damaged or cut log may hold part of.
  void BlockDay(const DateTriple& d);
  // The day open now, if any.
  void BlockOpenDay();
  // The day of the next dated line entered (that is not today).
  void BlockNextDay() { blockNext_ = true; }

  // The classic log's session across midnight: an address line that is not
  // harvested (today's, a stored day's) still selects the system the next
  // harvested day starts with, unless a harvested day is open, which
  // selects its own (see Carry).
  bool TakesSelections() const { return !state_.harvesting; }
  void NoteSelected(const NodeAddress& address) {
    if (!state_.harvesting) carry_ = {true, address};
  }
  std::optional<NodeAddress> ResolveCarry() override;

  // Days opened from now on may be parsed on another thread, each line by
  // `parse`.
  void ParseDaysAside(DayParser::ParseLine parse);
  // Where the open day's lines go when not to day(): the parsing thread.
  DayParser* aside() { return dayAside_ ? parser_.get() : nullptr; }

  // The open day, parsed on this thread.
  DayParse& day() { return day_; }
  // What the open day's log tells of its links, booked on this thread
  // whichever thread parses the day's lines.
  DayLinks& links() { return links_; }

  // A stop still stores the days ended before it, as it did at their end.
  ~DayScan();

 private:
  // Marks of the store's jobs that open a file: the index loads here wait
  // for them, so opens are made in the order they were meant.
  static constexpr unsigned kOpensFile = 1;
  static constexpr size_t kMaxPendingBytes = size_t{512} << 10;
  // Ended days wait this many day ends before they are stored, so the
  // reading thread seldom waits for the parsing one.
  static constexpr size_t kStoreAfter = 32;

  struct EndedDay {
    std::unique_ptr<ParsedDay> parsed;  // filled on the parsing thread when aside
    bool aside;
    DayParser::Ticket ticket;
  };

  // Whether d was today at any reading of the clock; reads it again.
  bool IsToday(const DateTriple& d);
  void YearChange(const DateTriple& d);
  void DayChange(const DateTriple& d);
  void SaveIndex();
  void EndDay();
  // Stores the ended days, the oldest first.
  void StoreEndedDays(size_t keep = 0);
  void StoreDay(ParsedDay& parsed);
  // Settles what the day before hands on to `parsed`, in the order of the
  // log: a request it left pending, followed up by this day's first line.
  void ContinueFromDayBefore(ParsedDay& parsed);
  void StartDay(const DateTriple& d);
  bool IsDayEnded(const DateTriple& d) const;
  // Takes the store's lock before the first write. Another harvest may have
  // stored the day meanwhile: returns whether it is still to be stored.
  bool LockForDay(const DateTriple& day);
  // Holds the year's index here and on the store's thread.
  void LoadYear(int year);
  // Hands the index loaded here to the store's thread.
  void HandOverIndex();
  void ForgetHandedOver();
  bool IsDayStored(int month, int day) const;
  bool IsBlocked(const DateTriple& d) const;

  Platform& platform_;
  const std::string& requestLogName_;
  HarvestState state_;
  // The held index as loaded, and the days handed over since with records.
  StatisticsStore index_;
  std::vector<bool> handedOver_;
  bool changed_ = false;         // records handed over since the last save
  bool dayDataOpen_ = false;     // the store's thread holds the day data file open
  std::vector<int> savedYears_;  // years whose index the store's thread saves
  std::vector<DateTriple> blocked_;
  bool blockNext_ = false;
  Carry carry_;  // what the next day opened starts with
  // The same as the days are stored, after the last one stored, and the
  // request left pending then.
  std::optional<NodeAddress> storedCarry_;
  std::optional<std::string> storedPending_;
  // A day not harvested was entered since the last harvested day ended;
  // and so before the open day.
  bool dayPassedOver_ = false;
  bool startsAfterPassedDay_ = false;
  DayParse day_;                // the open day, when parsed here
  DayLinks links_;              // the open day's
  std::deque<EndedDay> ended_;  // ended, not yet stored
  DayParser::ParseLine parseLine_ = nullptr;
  bool dayAside_ = false;
  std::unique_ptr<FileLock> lock_;
  std::chrono::milliseconds lastSave_;
  // Used on the store's thread only, once handed over; apart from what this
  // thread reads for every line.
  alignas(64) StatisticsStore store_;
  RequestLog requestFile_;
  OrderedJobs writer_;  // its jobs are done before the rest goes
  // Last: it stops before the days it parses go.
  std::unique_ptr<DayParser> parser_;
};

}  // namespace lumatrak
