#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "harvest/day_decisions.h"
#include "harvest/day_hand_on.h"
#include "harvest/day_parse.h"
#include "harvest/day_parser.h"
#include "harvest/file_request.h"
#include "platform/ordered_jobs.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "store/statistics_store.h"
#include "text/date.h"

namespace lumatrak {

// Carries each harvested day from its lines to the store, as `days`
// decides: the open day is parsed here or on a thread of its own
// (DayParser); each ended day is stored (FlushDay, its request entries) and
// the index saved on the store's thread (OrderedJobs). File failures throw
// FatalIoError.
//
// The store is written on its own thread in the order the work was made,
// while the log is read on: each day's records and requests, each index
// save. This thread keeps reading the indexes, so every kind of file
// operation keeps its place in that order; it waits for the store's thread
// only where its own operation would otherwise pass one of the same kind,
// or read a file that thread may still change.
//
// Once the store is locked, a format that can (ParseDaysAside) has some of
// its days parsed on the second thread: a day's lines go there while the
// next days are read, and each ended day is stored kStoreAfter day ends
// later, in the order of the log: a fixed count, so the file operations
// come in the same order in every run. What is stored, and the order of the
// store's own file operations, are as if each day were stored at its end:
// a date that comes back, a new year, a log's end (Settle) and the end wait
// for the ended days to be stored first.
class DayPipeline : public CarryResolver {
 public:
  DayPipeline(Platform& platform, const Settings& settings, DayDecisions& days);
  // A stop still stores the days ended before it, as it did at their end.
  ~DayPipeline();

  // The open day, harvested, has ended.
  void EndDay(const DateTriple& day, bool afterDayPassedOver);
  // Stores the ended days when one is of d's date: once stored, it decides
  // whether `d` is harvested.
  void StoreIfEnded(const DateTriple& d);
  // A harvested day opens.
  void OpenDay(const DateTriple& d);
  // Stores the old year's days and saves its index, then holds `year`'s.
  void ChangeYear(int year);
  // Stores the ended days and saves the held index; closes the request log.
  void Finish();

  // See DayScan.
  void Settle();
  void ParseDaysAside(DayParser::ParseLine parse);
  DayParser* aside() { return dayAside_ ? parser_.get() : nullptr; }
  DayParse& day() { return day_; }
  // What the open day's log tells of its links, booked on this thread
  // whichever thread parses the day's lines.
  DayLinks& links() { return links_; }
  // The system a day opened next starts with, selected while none was open.
  void NoteSelected(const NodeAddress& address) { carry_ = {true, address}; }
  std::optional<NodeAddress> ResolveCarry() override;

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

  void SaveIndex();
  // Stores the ended days, the oldest first.
  void StoreEndedDays(size_t keep = 0);
  void StoreDay(ParsedDay& parsed);
  // Takes the store's lock before the first write. Another harvest may have
  // stored the day meanwhile: returns whether it is still to be stored.
  bool LockForDay(const DateTriple& day);
  // Holds the year's index here and on the store's thread.
  void LoadYear(int year);
  // Hands the index loaded here to the store's thread.
  void HandOverIndex();

  Platform& platform_;
  DayDecisions& days_;
  const std::string& requestLogName_;
  // Reads the indexes on this thread.
  StatisticsStore index_;
  bool dayDataOpen_ = false;  // the store's thread holds the day data file open
  Carry carry_;               // what the next day opened starts with
  DayHandOn handOn_;
  DayParse day_;                // the open day, when parsed here
  DayLinks links_;              // the open day's
  std::deque<EndedDay> ended_;  // ended, not yet stored
  DayParser::ParseLine parseLine_ = nullptr;
  bool dayAside_ = false;
  std::unique_ptr<FileLock> lock_;
  // Used on the store's thread only, once handed over; apart from what this
  // thread reads for every line.
  alignas(64) StatisticsStore store_;
  RequestLog requestFile_;
  OrderedJobs writer_;  // its jobs are done before the rest goes
  // Last: it stops before the days it parses go.
  std::unique_ptr<DayParser> parser_;
};

}  // namespace lumatrak
