#include "harvest/harvest_log.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "harvest/day_scan.h"
#include "harvest/log_names.h"
#include "harvest/log_source.h"
#include "platform/fatal_io_error.h"

namespace lumatrak {
namespace {

// The failure a harvest ends with when compressed logs were passed over as
// damaged: the first one's, naming the others too.
FatalIoError DamageOf(const std::vector<FatalIoError>& damaged) {
  const FatalIoError& first = damaged.front();
  std::string reason = first.reason();
  for (size_t i = 1; i < damaged.size(); ++i) {
    reason += i == 1 ? "; also damaged: " : ", ";
    reason += damaged[i].file();
  }
  return FatalIoError(first.file(), first.operation(), first.number(), reason);
}

}  // namespace

void HarvestLog(Platform& platform, const Settings& settings) {
  const std::vector<std::string> names = LogNames(platform.fs, settings);
  // A log that does not exist is no error: it is passed over, and with no
  // log at all the harvest is skipped and the report still runs.
  std::vector<std::unique_ptr<LogSource>> logs;
  for (const std::string& name : names) {
    std::unique_ptr<LogSource> log = LogSource::Open(platform, name);
    if (!log) continue;
    log->Survey(settings.extra.logFormat, names.size() == 1);
    if (log->dated() || log->damaged()) {
      logs.push_back(std::move(log));
    } else {
      log->Close();
    }
  }
  if (logs.empty()) return;
  // Oldest first, whatever the names, so a day split by a rotation is read
  // as one stream and stored whole.
  std::stable_sort(logs.begin(), logs.end(),
                   [](const auto& a, const auto& b) { return a->start() < b->start(); });
  DayScan scan(platform, settings);
  std::vector<FatalIoError> damaged;
  std::optional<BinkdDay> binkdRunningDay;
  bool afterDamaged = false;
  for (const std::unique_ptr<LogSource>& log : logs) {
    if (log->damaged()) {
      // A damaged log stops only itself. The days it may hold part of are
      // not stored from the others either: the day the log before it ended
      // on, its own first day and the day the log after it starts on.
      damaged.push_back(*log->damaged());
      scan.BlockOpenDay();
      if (const std::optional<DateTriple> first = log->classicStart()) scan.BlockDay(*first);
      binkdRunningDay.reset();
      afterDamaged = true;
      log->Close();
      continue;
    }
    if (afterDamaged) scan.BlockNextDay();
    afterDamaged = false;
    try {
      log->Harvest(scan, &binkdRunningDay);
    } catch (const FatalIoError& e) {
      if (e.number() != kExitLogChanged) throw;
      // The log was cut short under the harvest: the day then open is not
      // stored (its rest is gone from this log), nor anything after it; the
      // days before it are.
      scan.BlockOpenDay();
      scan.Finish();
      throw;
    }
    // The store's work so far is done before the log's close is made.
    scan.Settle();
    log->Close();
  }
  scan.Finish();
  if (!damaged.empty()) throw DamageOf(damaged);
}

}  // namespace lumatrak
