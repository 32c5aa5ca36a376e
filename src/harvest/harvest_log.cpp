#include "harvest/harvest_log.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "harvest/day_scan.h"
#include "harvest/log_names.h"
#include "harvest/log_source.h"

namespace lumatrak {

void HarvestLog(Platform& platform, const Settings& settings) {
  const std::vector<std::string> names = LogNames(platform.fs, settings);
  // A log that does not exist is no error: it is passed over, and with no
  // log at all the harvest is skipped and the report still runs.
  std::vector<std::unique_ptr<LogSource>> logs;
  for (const std::string& name : names) {
    std::unique_ptr<LogSource> log = LogSource::Open(platform, name);
    if (!log) continue;
    log->Survey(settings.extra.logFormat, names.size() == 1);
    if (log->dated()) {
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
  for (const std::unique_ptr<LogSource>& log : logs) {
    log->Harvest(scan);
    // The store's work so far is done before the log's close is made.
    scan.Settle();
    log->Close();
  }
  scan.Finish();
}

}  // namespace lumatrak
