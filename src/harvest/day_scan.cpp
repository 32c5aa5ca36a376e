#include "harvest/day_scan.h"

namespace lumatrak {

bool DayScan::EnterLine(const DateTriple& d) {
  const DayDecisions::Step step = days_.Enter(d);
  if (step == DayDecisions::Step::kPassed) return false;
  if (step == DayDecisions::Step::kSameDay) return days_.harvesting();
  EndDay();
  if (step == DayDecisions::Step::kNewYear) pipeline_.ChangeYear(d.year);
  pipeline_.StoreIfEnded(d);
  if (days_.OpenDay(d)) pipeline_.OpenDay(d);
  return days_.harvesting();
}

void DayScan::Finish() {
  EndDay();
  pipeline_.Finish();
}

void DayScan::EndDay() {
  if (days_.EndDay()) pipeline_.EndDay(days_.currentDay(), days_.afterDayPassedOver());
}

}  // namespace lumatrak
