#include "harvest/harvest_log.h"

#include <memory>
#include <string_view>

#include "harvest/day_scan.h"
#include "harvest/mailer_log.h"
#include "platform/line_reader.h"

namespace lumatrak {

void HarvestLog(Platform& platform, const Settings& settings) {
  // A missing log is no error: the harvest is skipped and the report still
  // runs. A log that is there but cannot be read stops the run, before its
  // days are rotated away unharvested.
  std::unique_ptr<File> log = OpenIfPresent(platform.fs, settings.logFile);
  if (!log) return;
  DayScan scan(platform, settings);
  MailerLog mailer(scan);
  LineReader reader(*log, LineReader::kDefaultBuffer, CtrlZ::kEndsTextOnlyAtTheEnd);
  std::string_view line;
  while (reader.ReadLine(&line)) mailer.ScanLine(line);
  log->Close();
  scan.Finish();
}

}  // namespace lumatrak
