#include "report/report_model.h"

#include <exception>
#include <thread>
#include <vector>

#include "report/range_merge.h"
#include "report/range_walk.h"
#include "store/year_index.h"

namespace lumatrak {
namespace {

// A range shorter than this many walk positions is merged in one walk: a
// second thread costs more than half of its records take.
constexpr int64_t kShortestSplitRange = 2 * kDaysPerMonth;

ReportModel EmptyModel(const DateTriple& start, const DateTriple& end) {
  ReportModel model;
  model.start = start;
  model.end = end;
  model.series = TrafficSeries(start, end);
  return model;
}

// A walked day into the chart's series and, when a system that passes has
// a record on it, the model's days.
void AddDay(ReportModel& model, const RangeMerge::DayTraffic& day) {
  model.series.AddDay(day.date, day.bytesSent, day.bytesReceived, day.links);
  if (!day.passes) return;
  DayTotals& totals = model.days.emplace_back();
  totals.date = day.date;
  totals.bytesSent.Add(day.bytesSent);
  totals.bytesReceived.Add(day.bytesReceived);
  totals.links = day.links;
}

RangeMerge::DayTarget IntoModel(ReportModel& model) {
  return [&model](const RangeMerge::DayTraffic& day) { AddDay(model, day); };
}

// A source for one walk; null when the figures are not wanted.
std::unique_ptr<LinkFigureSource> MakeSource(const LinkSourceMaker& links) {
  return links ? links() : nullptr;
}

// The model's systems and totals from the merge.
void TakeSystems(const RangeMerge& merge, bool linksRead, ReportModel& model) {
  model.anyStored = merge.anyRecord();
  model.systems = merge.PassingSystems(linksRead ? &model.links : nullptr);
  model.linksRead = linksRead;
  for (const SystemLinks& links : model.links) model.linkTotals.Add(links.sums);
  // In address order, as the text report adds them up.
  for (const SystemTotals& system : model.systems) {
    ++model.totals.systems;
    model.totals.bytesSent = AddReal6(model.totals.bytesSent, system.bytesSent);
    model.totals.bytesReceived = AddReal6(model.totals.bytesReceived, system.bytesReceived);
    model.totals.sendSeconds += system.sendSeconds;
    model.totals.receiveSeconds += system.receiveSeconds;
  }
}

}  // namespace

ReportModel BuildReportModel(FileSystem& fs, const DateTriple& start, const DateTriple& end,
                             const AddressFilters& filters, DayRowSink* rows,
                             const LinkSourceMaker& links) {
  // Only a range whose ends both lie on the walk's grid is cut: the walk
  // reads an end beyond it as it does, which a cut must not change.
  const bool onGrid =
      YearIndex::InRange(start.month, start.day) && YearIndex::InRange(end.month, end.day);
  const int64_t first = WalkPositionNumber(start);
  const int64_t last = WalkPositionNumber(end);
  if (rows == nullptr && onGrid && last - first >= kShortestSplitRange) {
    return BuildReportModelInTwoHalves(fs, start, end, filters,
                                       WalkPositionOfNumber(first + (last - first + 1) / 2),
                                       nullptr, links);
  }
  ReportModel model = EmptyModel(start, end);
  RangeMerge merge(filters, IntoModel(model), rows);
  WalkStoredRange(fs, start, end, merge, MakeSource(links).get());
  TakeSystems(merge, static_cast<bool>(links), model);
  return model;
}

ReportModel BuildReportModelInTwoHalves(FileSystem& fs, const DateTriple& start,
                                        const DateTriple& end, const AddressFilters& filters,
                                        const DateTriple& secondHalf, bool* redone,
                                        const LinkSourceMaker& links) {
  ReportModel model = EmptyModel(start, end);
  RangeMerge first(filters, IntoModel(model), nullptr);
  // The second half's days reach the series only once the first half's
  // have: a chart point may cover days of both.
  std::vector<RangeMerge::DayTraffic> laterDays;
  RangeMerge second(
      filters, [&laterDays](const RangeMerge::DayTraffic& day) { laterDays.push_back(day); },
      nullptr);
  // The second walk's failure is carried to this thread, and thrown only
  // when the first walk met none, as one walk would have met it later.
  std::exception_ptr secondFailure;
  std::thread secondWalk([&] {
    try {
      WalkStoredRange(fs, secondHalf, end, second, MakeSource(links).get());
    } catch (...) {
      secondFailure = std::current_exception();
    }
  });
  try {
    WalkStoredRange(fs, start, WalkPositionOfNumber(WalkPositionNumber(secondHalf) - 1), first,
                    MakeSource(links).get());
  } catch (...) {
    secondWalk.join();
    throw;
  }
  secondWalk.join();
  if (secondFailure) std::rethrow_exception(secondFailure);
  if (first.TryAppend(second)) {
    for (const RangeMerge::DayTraffic& day : laterDays) AddDay(model, day);
  } else {
    WalkStoredRange(fs, secondHalf, end, first, MakeSource(links).get());
    if (redone != nullptr) *redone = true;
  }
  TakeSystems(first, static_cast<bool>(links), model);
  return model;
}

}  // namespace lumatrak
