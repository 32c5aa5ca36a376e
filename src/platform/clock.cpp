/*
 * Reads the system's wall clock, converted to local time, for dates, and the steady clock for
 * measuring intervals.
 */
#include "platform/clock.h"

#include <ctime>

namespace lumatrak {

CalendarDate SystemClock::Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0: 94 and 2 become 1994 and 3, March.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

CalendarTime SystemClock::Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}, local.tm_hour, local.tm_min};
}

std::chrono::milliseconds SystemClock::Monotonic() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace lumatrak
