#pragma once

#include <memory>
#include <optional>
#include <string>

#include "harvest/binkd/binkd_log.h"
#include "harvest/day_scan.h"
#include "harvest/log_format.h"
#include "platform/fatal_io_error.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "text/date.h"

namespace lumatrak {

// One log of a harvest, open from its survey to the end of its harvest:
// several logs are first surveyed, to learn their formats and put them in
// order, and then harvested one after another into one day scan.
class LogSource {
 public:
  // Opens a log for reading; "" is standard input, and a name ending in
  // ".gz" is read through gzip. Returns nullptr when the log does not
  // exist (ENOENT, ENOTDIR); any other failure throws FatalIoError.
  static std::unique_ptr<LogSource> Open(Platform& platform, const std::string& name);

  // Reads the log up to its first dated line, whose format is the log's;
  // a binkd log, and a compressed one, is read on to its end (its first
  // pass). With `keepReading` a classic log's harvest goes on from where the
  // survey stopped, so a log read once is read only once (standard input
  // cannot be read again); a binkd log on standard input is copied to a
  // scratch file as it is read. A compressed log found damaged is kept as
  // damaged(); other failures throw FatalIoError.
  void Survey(LogFormatChoice choice, bool keepReading);

  bool dated() const { return format_.has_value(); }
  // The failure of a compressed log found damaged by its survey: it is not
  // harvested at all, so the rest of the logs still are.
  const std::optional<FatalIoError>& damaged() const { return damage_; }
  // Its first dated line, for a dated log; for a damaged one without a dated
  // line read, the start of the day it was last changed on.
  LogStart start() const;
  // The date of its first dated line, when that is a classic one.
  std::optional<DateTriple> classicStart() const;

  // Books the log's lines through the scan: every line of a classic log, and
  // the days the scan harvests of a binkd log. *binkdRunningDay is the
  // running day a binkd log read before it in the stream ended on (none
  // after a classic log); it learns this log's.
  void Harvest(DayScan& scan, std::optional<BinkdDay>* binkdRunningDay);

  void Close();

  LogSource(Platform& platform, std::unique_ptr<File> file, bool standardInput, bool compressed)
      : platform_(platform),
        file_(std::move(file)),
        standardInput_(standardInput),
        compressed_(compressed) {}

 private:
  Reading reading() const { return standardInput_ ? Reading::kInTurn : Reading::kAhead; }
  void SurveyLines(LogFormatChoice choice, bool keepReading);
  void SurveyBinkd(LineReader& reader, std::string_view firstLine, uint64_t firstNumber);
  void CopyLine(std::string_view line);

  Platform& platform_;
  std::unique_ptr<File> file_;
  bool standardInput_;
  bool compressed_;
  std::optional<LogFormat> format_;
  std::optional<FatalIoError> damage_;
  // A classic log read on from its survey: the reader and its first dated line.
  std::unique_ptr<LineReader> reader_;
  std::string firstLine_;
  DateTriple classicStart_;
  // A binkd log on standard input: its lines from the first dated one on.
  std::unique_ptr<File> copy_;
  std::string copyBuffer_;
  BinkdLog binkd_;
};

}  // namespace lumatrak
