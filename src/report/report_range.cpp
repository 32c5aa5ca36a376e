#include "report/report_range.h"

#include <cstdint>
#include <utility>

namespace lumatrak {
namespace {

bool IsAfter(const DateTriple& a, const DateTriple& b) {
  if (a.year != b.year) return a.year > b.year;
  if (a.month != b.month) return a.month > b.month;
  return a.day > b.day;
}

}  // namespace

bool SettleReportRange(Settings& settings) {
  DateTriple& start = settings.startDate;
  DateTriple& end = settings.endDate;
  // Looked at before the dates are ordered, so 1/10/02 to 12/20/98 stays
  // a range over the two-digit years.
  if (end.year < 10 && start.year > 90) end.year = static_cast<uint16_t>(end.year + 100);
  if (!start.valid() || !end.valid()) return false;
  if (IsAfter(start, end)) std::swap(start, end);
  return true;
}

}  // namespace lumatrak
