#include "harvest/harvest_log.h"

#include <memory>
#include <string_view>

#include "harvest/day_scan.h"
#include "harvest/mailer_log.h"
#include "platform/line_reader.h"

namespace lumatrak {

void HarvestLog(Platform& platform, const Settings& settings) {
  int error = 0;
  std::unique_ptr<File> log = platform.fs.Open(settings.logFile, OpenMode::kRead, &error);
  // A missing log is no error: the harvest is skipped and the report still runs.
  if (!log) return;
  DayScan scan(platform, settings);
  MailerLog mailer(scan);
  LineReader reader(*log);
  std::string_view line;
  while (reader.ReadLine(&line)) mailer.ScanLine(line);
  log->Close();
  scan.Finish();
}

}  // namespace lumatrak
