#pragma once

#include "harvest/file_request.h"
#include "harvest/harvest_state.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "store/statistics_store.h"
#include "store/system_list.h"
#include "text/date.h"

namespace lumatrak {

// The day-by-day bookkeeping that every log format shares: which day a dated
// line belongs to, whether that day is harvested, storing each day when it
// ends and saving each year's index. A format's reader dates its lines, hands
// each date to EnterLine and, for a harvested line, books into systems().
// File failures throw FatalIoError.
class DayScan {
 public:
  DayScan(Platform& platform, const Settings& settings);

  // Enters a line of date `d`. Today's lines and dates the index has no entry
  // for are passed over; a new date ends the current day (storing it when it
  // was harvested) and opens its own. Returns whether the line belongs to a
  // harvested day.
  bool EnterLine(const DateTriple& d);

  // Stores the open day and saves the held index; closes the request log.
  void Finish();

  SystemList& systems() { return systems_; }
  HarvestState& state() { return state_; }
  RequestLog& requests() { return requests_; }

 private:
  void YearChange(const DateTriple& d);
  void DayChange(const DateTriple& d);
  void SaveIndex();
  void EndDay();
  void StartDay(const DateTriple& d);

  HarvestState state_;
  StatisticsStore store_;
  SystemList systems_;
  RequestLog requests_;
};

}  // namespace lumatrak
