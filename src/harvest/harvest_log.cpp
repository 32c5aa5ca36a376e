#include "harvest/harvest_log.h"

#include <memory>
#include <string_view>

#include "harvest/address_scan.h"
#include "harvest/file_request.h"
#include "harvest/harvest_state.h"
#include "harvest/transfer_line.h"
#include "platform/line_reader.h"
#include "store/statistics_store.h"
#include "store/system_list.h"
#include "store/year_index.h"

namespace lumatrak {
namespace {

// Every log line starts with the date, the time and blanks.
constexpr size_t kLinePrefix = 16;
// The transfer marker stands after three characters of the line text.
constexpr size_t kMarkerPosition = 3;
constexpr std::string_view kReceivedMarker = "-R: ";
constexpr std::string_view kSentMarker = "-S: ";

bool HasMarker(std::string_view lineText, std::string_view marker) {
  return lineText.size() >= kMarkerPosition + marker.size() &&
         lineText.substr(kMarkerPosition, marker.size()) == marker;
}

class LogScan {
 public:
  LogScan(Platform& platform, const Settings& settings)
      : store_(platform.fs), requests_{platform.fs, settings.fileRequestLog} {
    state_.today = Today(platform.clock);
  }

  void ScanLine(std::string_view line) {
    const DateTriple d = ParseDate(line);
    // A date the index has no entry for (13/5/94, 3/0/94) is read as no date.
    if (!YearIndex::InRange(d.month, d.day)) return;
    if (d == state_.today) return;
    if (!state_.currentDay.valid() || d.year != state_.currentDay.year) {
      YearChange(d);
    } else if (d.month != state_.currentDay.month || d.day != state_.currentDay.day) {
      DayChange(d);
    }
    if (state_.harvesting) ProcessHarvestedLine(line);
  }

  void Finish() {
    EndDay();
    if (state_.indexHeld) store_.SaveYearIndex(state_.currentDay.year);
  }

 private:
  // The old day's entry goes into the held index before that index is saved.
  void YearChange(const DateTriple& d) {
    EndDay();
    if (state_.indexHeld) store_.SaveYearIndex(state_.currentDay.year);
    store_.LoadYearIndex(d.year);
    state_.indexHeld = true;
    StartDay(d);
  }

  void DayChange(const DateTriple& d) {
    EndDay();
    StartDay(d);
  }

  void EndDay() {
    if (!state_.harvesting) return;
    store_.FlushDay(systems_, state_.currentDay);
    state_.harvesting = false;
  }

  // A day is harvested when its entry is empty at the moment its first line
  // is met; a stored day is skipped whole.
  void StartDay(const DateTriple& d) {
    state_.harvesting = !store_.IsDayStored(d.month, d.day);
    state_.currentDay = d;
  }

  // All steps run for every line; they do not exclude one another.
  void ProcessHarvestedLine(std::string_view line) {
    const std::string_view lineText =
        line.size() > kLinePrefix ? line.substr(kLinePrefix) : std::string_view();
    FileRequestFollowUp(lineText, state_, systems_, requests_);
    FileRequestDetect(lineText, state_, requests_);
    if (HasMarker(lineText, kReceivedMarker)) AddReceivedLine(systems_, lineText);
    if (HasMarker(lineText, kSentMarker)) AddSentLine(systems_, lineText);
    if (const std::string_view address = AddressText(lineText); !address.empty()) {
      SelectSystem(systems_, address);
    }
  }

  HarvestState state_;
  StatisticsStore store_;
  SystemList systems_;
  RequestLog requests_;
};

}  // namespace

void HarvestLog(Platform& platform, const Settings& settings) {
  int error = 0;
  std::unique_ptr<File> log = platform.fs.Open(settings.logFile, OpenMode::kRead, &error);
  // A missing log is no error: the harvest is skipped and the report still runs.
  if (!log) return;
  LogScan scan(platform, settings);
  LineReader reader(*log);
  std::string_view line;
  while (reader.ReadLine(&line)) scan.ScanLine(line);
  log->Close();
  scan.Finish();
}

}  // namespace lumatrak
