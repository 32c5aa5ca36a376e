#include "report/period_totals.h"

#include <algorithm>

#include "store/real6.h"

namespace lumatrak {
namespace {

// Adds each day into the last period when it shares the period's start,
// else opens a new one: the days come in date order.
template <typename PeriodStart>
std::vector<DayTotals> SumPeriods(const std::vector<DayTotals>& days, PeriodStart periodStart) {
  std::vector<DayTotals> periods;
  for (const DayTotals& day : days) {
    const DateTriple start = periodStart(day.date);
    if (periods.empty() || !(periods.back().date == start)) {
      periods.push_back({start, {}, {}, {}});
    }
    DayTotals& period = periods.back();
    period.bytesSent.Add(day.bytesSent.Value());
    period.bytesReceived.Add(day.bytesReceived.Value());
    period.links.Add(day.links);
  }
  return periods;
}

}  // namespace

std::vector<DayTotals> TotalsByMonth(const std::vector<DayTotals>& days) {
  return SumPeriods(days, [](const DateTriple& date) {
    return DateTriple{date.month, 1, date.year};
  });
}

std::vector<DayTotals> TotalsByYear(const std::vector<DayTotals>& days) {
  return SumPeriods(days, [](const DateTriple& date) { return DateTriple{1, 1, date.year}; });
}

std::vector<DayTotals> BusiestDays(const std::vector<DayTotals>& days, size_t count) {
  std::vector<std::pair<Real6, size_t>> byTraffic;
  byTraffic.reserve(days.size());
  for (size_t i = 0; i < days.size(); ++i) {
    byTraffic.emplace_back(AddReal6(days[i].bytesSent.Value(), days[i].bytesReceived.Value()), i);
  }
  const size_t kept = std::min(count, byTraffic.size());
  // Days are in date order, so the lower index is the earlier day.
  std::partial_sort(byTraffic.begin(), byTraffic.begin() + static_cast<std::ptrdiff_t>(kept),
                    byTraffic.end(), [](const auto& a, const auto& b) {
                      const int order = CompareReal6(a.first, b.first);
                      return order != 0 ? order > 0 : a.second < b.second;
                    });
  std::vector<DayTotals> busiest;
  busiest.reserve(kept);
  for (size_t i = 0; i < kept; ++i) busiest.push_back(days[byTraffic[i].second]);
  return busiest;
}

}  // namespace lumatrak
