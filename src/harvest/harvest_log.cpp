#include "harvest/harvest_log.h"

#include <cstdint>
#include <cstring>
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

// The marker is "-R: " or "-S: ": only its second character differs.
bool HasMarker(std::string_view lineText, char direction) {
  return lineText.size() >= kMarkerPosition + 4 && lineText[kMarkerPosition] == '-' &&
         lineText[kMarkerPosition + 1] == direction && lineText[kMarkerPosition + 2] == ':' &&
         lineText[kMarkerPosition + 3] == ' ';
}

// ParseDate looks at a line's first bytes only: up to its second "/" and
// the two characters after it. The lines of one day start with the same
// bytes, so the last result stands for every line that repeats them.
class LineDater {
 public:
  DateTriple Date(std::string_view line) {
    if (span_ != 0 && SameStart(line)) return date_;
    date_ = ParseDate(line);
    span_ = date_.valid() ? Span(line) : 0;
    if (span_ != 0) std::memcpy(bytes_, line.data(), span_);
    return date_;
  }

 private:
  static constexpr size_t kMaxSpan = 16;
  static constexpr size_t kWord = 8;  // "03/14/94": one load and compare

  bool SameStart(std::string_view line) const {
    if (line.size() < span_) return false;
    if (span_ == kWord) {
      uint64_t a;
      uint64_t b;
      std::memcpy(&a, line.data(), kWord);
      std::memcpy(&b, bytes_, kWord);
      return a == b;
    }
    return std::memcmp(line.data(), bytes_, span_) == 0;
  }

  // The bytes a valid date was read from, or 0 when a longer line could read
  // differently (a year of fewer than two characters at the end of the line).
  static size_t Span(std::string_view line) {
    const size_t first = line.find('/');
    const size_t second = line.find('/', first + 1);
    const size_t span = second + 3;
    return span <= line.size() && span <= kMaxSpan ? span : 0;
  }

  DateTriple date_;
  size_t span_ = 0;
  char bytes_[kMaxSpan];
};

class LogScan {
 public:
  LogScan(Platform& platform, const Settings& settings)
      : store_(platform.fs), requests_{platform.fs, settings.fileRequestLog} {
    state_.today = Today(platform.clock);
  }

  void ScanLine(std::string_view line) {
    const DateTriple d = dater_.Date(line);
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
    SaveIndex();
    requests_.Close();
  }

 private:
  // The old day's entry goes into the held index before that index is saved.
  void YearChange(const DateTriple& d) {
    EndDay();
    SaveIndex();
    store_.LoadYearIndex(d.year);
    state_.indexHeld = true;
    StartDay(d);
  }

  // The requests of the days an index names are on disk before the index.
  void SaveIndex() {
    if (!state_.indexHeld) return;
    requests_.Flush();
    store_.SaveYearIndex(state_.currentDay.year);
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
    if (HasMarker(lineText, 'R')) AddReceivedLine(systems_, lineText);
    if (HasMarker(lineText, 'S')) AddSentLine(systems_, lineText);
    if (const std::string_view address = AddressText(lineText); !address.empty()) {
      SelectSystem(systems_, address);
    }
  }

  LineDater dater_;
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
