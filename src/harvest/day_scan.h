#pragma once

#include <chrono>
#include <optional>

#include "harvest/day_decisions.h"
#include "harvest/day_parse.h"
#include "harvest/day_parser.h"
#include "harvest/day_pipeline.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "text/date.h"

namespace lumatrak {

// The day-by-day bookkeeping that every log format shares: which day a dated
// line belongs to, whether that day is harvested, storing each day when it
// ends and saving each year's index. A format's reader dates its lines, hands
// each date to EnterLine and, for a harvested line, books into day() or
// aside(). What is decided (DayDecisions) and how a day gets to the store
// (DayPipeline) live apart; this joins them in the order the log is read.
class DayScan {
 public:
  static constexpr std::chrono::milliseconds kCheckpoint = DayDecisions::kCheckpoint;

  DayScan(Platform& platform, const Settings& settings)
      : days_(platform.clock), pipeline_(platform, settings, days_) {}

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
  void Settle() { pipeline_.Settle(); }

  // Days that are not to be stored by this harvest, whatever the logs hold
  // of them: their lines are passed over, and an ended one is dropped. For
  // days a damaged or cut log may hold part of.
  void BlockDay(const DateTriple& d) { days_.BlockDay(d); }
  // The day open now, if any.
  void BlockOpenDay() { days_.BlockOpenDay(); }
  // The day of the next dated line entered (that is not today).
  void BlockNextDay() { days_.BlockNextDay(); }

  // The classic log's session across midnight: an address line that is not
  // harvested (today's, a stored day's) still selects the system the next
  // harvested day starts with, unless a harvested day is open, which
  // selects its own (see Carry).
  bool TakesSelections() const { return !days_.harvesting(); }
  void NoteSelected(const NodeAddress& address) {
    if (TakesSelections()) pipeline_.NoteSelected(address);
  }

  // Days opened from now on may be parsed on another thread, each line by
  // `parse`.
  void ParseDaysAside(DayParser::ParseLine parse) { pipeline_.ParseDaysAside(parse); }
  // Where the open day's lines go when not to day(): the parsing thread.
  DayParser* aside() { return pipeline_.aside(); }

  // The open day, parsed on this thread.
  DayParse& day() { return pipeline_.day(); }
  // What the open day's log tells of its links, booked on this thread
  // whichever thread parses the day's lines.
  DayLinks& links() { return pipeline_.links(); }

 private:
  void EndDay();

  DayDecisions days_;
  DayPipeline pipeline_;  // after days_: storing at a stop still asks them
};

}  // namespace lumatrak
