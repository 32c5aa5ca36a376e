// The harvest as it was before its hot paths were rewritten for speed,
// kept whole (day scan, classic and binkd lines, log sources) so that the
// faster harvest can be compared with it file by file. It uses today's
// store, request log, system list and number types, which it shares, and
// today's binkd session tracker: a binkd day lists the systems of its
// sessions and unanswered calls too, with or without traffic.
#include "support/reference/harvest.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harvest/binkd/binkd_calendar.h"
#include "harvest/binkd/binkd_session_line.h"
#include "harvest/binkd/binkd_sessions.h"
#include "harvest/binkd/binkd_stamp.h"
#include "harvest/binkd/binkd_transfer.h"
#include "harvest/file_request.h"
#include "harvest/harvest_state.h"
#include "harvest/log_format.h"
#include "harvest/log_names.h"
#include "platform/cut_checked_file.h"
#include "platform/fatal_io_error.h"
#include "platform/gzip_file.h"
#include "platform/name_resolution.h"
#include "store/real6.h"
#include "store/statistics_store.h"
#include "store/system_list.h"
#include "store/year_file_name.h"
#include "store/year_index.h"
#include "support/reference/line_reader.h"
#include "text/date.h"
#include "text/text.h"

namespace lumatrak::reference {
namespace {

// Whole lines: a binkd line is read to its end, however long; a classic
// line counts by its first LineReader::kMaxLine bytes (FirstBytes).
std::unique_ptr<LineReader> MakeLogReader(File& file) {
  return std::make_unique<LineReader>(file, LineReader::kDefaultBuffer,
                                      CtrlZ::kEndsTextOnlyAtTheEnd, LineReader::Lines::kWhole);
}

std::string_view FirstBytes(std::string_view line) { return line.substr(0, LineReader::kMaxLine); }

std::string_view AddressText(std::string_view lineText);
void AddReceivedLine(SystemList& list, std::string_view lineText,
                     const std::optional<NodeAddress>& carried);
void AddSentLine(SystemList& list, std::string_view lineText,
                 const std::optional<NodeAddress>& carried);
void FileRequestFollowUp(std::string_view lineText, HarvestState& state, SystemList& list,
                         const std::optional<NodeAddress>& carried, RequestLog& log);
void FileRequestDetect(std::string_view lineText, HarvestState& state, const RequestLog& log);
std::optional<BinkdTransfer> ReadBinkdTransfer(std::string_view message);
void BookBinkdTransfer(SystemList& systems, std::string_view message);

// The day-by-day bookkeeping that every log format shares: which day a dated
// line belongs to, whether that day is harvested, storing each day when it
// ends and saving each year's index. A format's reader dates its lines, hands
// each date to EnterLine and, for a harvested line, books into systems().
//
// Nothing is written, and the store is not locked, until the first day with
// systems ends: a run with nothing new to store changes no file, works on a
// read-only store and never waits for another harvest. From then on the
// harvest holds the store's lock to its end. The held index is saved at a
// change of year, at the end, and at the end of a day when kCheckpoint has
// passed since the last save, so a stop repeats at most the days (and their
// requests) stored since then; an index that did not change is not written.
// File failures throw FatalIoError.
class DayScan {
 public:
  static constexpr std::chrono::milliseconds kCheckpoint{2000};

  DayScan(Platform& platform, const Settings& settings);

  // Enters a line of date `d`. Today's lines and dates the index has no entry
  // for are passed over; a new date ends the current day (storing it when it
  // was harvested) and opens its own. Returns whether the line belongs to a
  // harvested day.
  bool EnterLine(const DateTriple& d);

  // Stores the open day and saves the held index; closes the request log.
  void Finish();

  // Days not to be stored by this harvest: their lines are passed over.
  void BlockDay(const DateTriple& d) { blocked_.push_back(d); }
  void BlockOpenDay() {
    if (state_.currentDay.valid()) BlockDay(state_.currentDay);
  }
  void BlockNextDay() { blockNext_ = true; }

  // The system the log selected last: an address line not harvested
  // selects it while no harvested day is open; a harvested day leaves its
  // current system. Lines before a day's first address line book on it.
  void NoteSelected(const NodeAddress& address) {
    if (!state_.harvesting) carry_ = address;
  }
  const std::optional<NodeAddress>& carried() const { return carry_; }

  SystemList& systems() { return systems_; }
  HarvestState& state() { return state_; }
  RequestLog& requests() { return requests_; }

 private:
  // Whether d was today at any reading of the clock; reads it again.
  bool IsToday(const DateTriple& d);
  void YearChange(const DateTriple& d);
  void DayChange(const DateTriple& d);
  void SaveIndex();
  void EndDay();
  void StartDay(const DateTriple& d);
  // Takes the store's lock before the first write. Another harvest may have
  // stored the day meanwhile: returns whether it is still to be stored.
  bool LockForDay(const DateTriple& day);

  Platform& platform_;
  HarvestState state_;
  StatisticsStore store_;
  SystemList systems_;
  RequestLog requests_;
  std::unique_ptr<FileLock> lock_;
  std::chrono::milliseconds lastSave_;
  std::vector<DateTriple> blocked_;
  bool blockNext_ = false;
  std::optional<NodeAddress> carry_;

  bool IsBlocked(const DateTriple& d) const {
    return std::find(blocked_.begin(), blocked_.end(), d) != blocked_.end();
  }
};

// Reads the lines of the mailer's own log: each line starts with its date
// (mm/dd/yy) and time in 16 characters; address lines select a system,
// "-S: " and "-R: " lines book a transfer, "File(s) requested: " and the
// line after it make a request entry.
class MailerLog {
 public:
  explicit MailerLog(DayScan& scan) : scan_(scan) {}

  // One line as read from the log.
  void ScanLine(std::string_view line);

 private:
  // ParseDate of a line, remembering the last result for lines that start
  // with the same bytes.
  class LineDater {
   public:
    DateTriple Date(std::string_view line);

   private:
    static constexpr size_t kMaxSpan = 16;
    static constexpr size_t kWord = 8;  // "03/14/94": one load and compare

    bool SameStart(std::string_view line) const;
    static size_t Span(std::string_view line);

    DateTriple date_;
    size_t span_ = 0;
    char bytes_[kMaxSpan];
  };

  void ProcessHarvestedLine(std::string_view line);

  DayScan& scan_;
  LineDater dater_;
};

// binkd's log, read twice. Its lines carry no year, and the year of the
// first line is known only once the last is read: the last booked day is
// the latest not after the log's last change, and each new year in the log
// counts one year back from there (see BinkdCalendar). The first pass keeps
// where each booked day starts (a few bytes a day, whatever the number of
// lines); the second hands those days to the day scan and reads only the
// lines of the days it harvests, so a rerun over stored days reads the log
// once.
class BinkdLog {
 public:
  // A log whose booked day changes more often than this (a damaged one)
  // keeps no more starts: its last stretch is read line by line.
  static constexpr size_t kMaxStretches = size_t{1} << 16;

  explicit BinkdLog(size_t maxStretches = kMaxStretches)
      : maxStretches_(maxStretches < 1 ? 1 : maxStretches) {}

  // First pass: the next line of the text that Harvest() reads again,
  // numbered from its first line.
  void Survey(uint64_t lineNumber, std::string_view line);

  // Ends the first pass: the log was last changed on `lastChange`.
  void Anchor(const CalendarDate& lastChange);

  // Whether the log holds a dated line.
  bool dated() const { return !stretches_.empty(); }
  // Its first dated line; call after Anchor() on a dated log.
  LogStart start() const;

  // Second pass: each booked day enters the scan in order, and the lines of
  // the days it harvests are read from `text` (sought back to its start) and
  // their transfers booked. `text` is not read at all when no day is
  // harvested. Read failures throw FatalIoError. *running: the running day
  // of the binkd log before this one, learning this log's.
  void Harvest(DayScan& scan, File& text, std::optional<BinkdDay>* running) const;

 private:
  // Lines booked on one day, from firstLine to the next stretch's.
  struct Stretch {
    uint64_t firstLine;
    MonthDay day;
    int64_t newYears;    // new years before it
    bool mixed = false;  // holds later days too (past kMaxStretches)
  };

  BinkdDay DateOf(MonthDay day, int64_t newYears) const;

  size_t maxStretches_;
  std::vector<Stretch> stretches_;
  BinkdCalendar calendar_;
  BinkdStampReader stamps_;
  BinkdStamp first_;
  uint64_t lineCount_ = 0;  // lines the first pass read
  int64_t lastYear_ = 0;    // full year of the last dated line
};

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
  // a binkd log is read on to its end (its first pass). With `keepReading`
  // a classic log's harvest goes on from where the survey stopped, so a log
  // read once is read only once (standard input cannot be read again); a
  // binkd log on standard input is copied to a scratch file as it is read.
  void Survey(LogFormatChoice choice, bool keepReading);

  bool dated() const { return format_.has_value(); }
  const std::optional<FatalIoError>& damaged() const { return damage_; }
  // Its first dated line; only for a dated log (a damaged one: its last change).
  LogStart start() const;
  std::optional<DateTriple> classicStart() const {
    if (format_ != LogFormat::kClassic) return std::nullopt;
    return classicStart_;
  }

  // Books the log's lines through the scan: every line of a classic log, and
  // the days the scan harvests of a binkd log.
  void Harvest(DayScan& scan, std::optional<BinkdDay>* binkdRunningDay);

  void Close();

  LogSource(Platform& platform, std::unique_ptr<File> file, bool standardInput, bool compressed)
      : platform_(platform),
        file_(std::move(file)),
        standardInput_(standardInput),
        compressed_(compressed) {}

 private:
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

// ---- as day_scan.cpp had it

DayScan::DayScan(Platform& platform, const Settings& settings)
    : platform_(platform),
      store_(platform.fs),
      requests_{platform.fs, settings.fileRequestLog},
      lastSave_(platform.clock.Monotonic()) {
  state_.todays.push_back(Today(platform.clock));
}

bool DayScan::EnterLine(const DateTriple& d) {
  // A date the index has no entry for (13/5/94, 3/0/94) is read as no date.
  if (!YearIndex::InRange(d.month, d.day)) return false;
  if (blockNext_) {
    blockNext_ = false;
    if (!IsToday(d)) BlockDay(d);
  }
  if (d == state_.currentDay) return state_.harvesting;
  if (IsToday(d)) return false;
  if (!state_.currentDay.valid() || d.year != state_.currentDay.year) {
    YearChange(d);
  } else {
    DayChange(d);
  }
  return state_.harvesting;
}

// The clock is read at every new day, not once: a harvest still reading a
// growing log after midnight must not store the first lines of the new day
// and then skip its rest for good. A date once today stays skipped, so the
// tail of the old day is not stored after midnight without its head either.
bool DayScan::IsToday(const DateTriple& d) {
  std::vector<DateTriple>& todays = state_.todays;
  if (std::find(todays.begin(), todays.end(), d) != todays.end()) return true;
  const DateTriple now = Today(platform_.clock);
  if (std::find(todays.begin(), todays.end(), now) != todays.end()) return false;
  todays.push_back(now);
  return d == now;
}

void DayScan::Finish() {
  EndDay();
  SaveIndex();
  requests_.Close();
  lock_.reset();
}

// The old day's entry goes into the held index before that index is saved.
void DayScan::YearChange(const DateTriple& d) {
  EndDay();
  SaveIndex();
  store_.LoadYearIndex(d.year);
  state_.indexHeld = true;
  StartDay(d);
}

// The requests of the days an index names are on disk before the index.
void DayScan::SaveIndex() {
  if (!store_.changed()) return;
  requests_.Flush();
  store_.SaveYearIndex(state_.currentDay.year);
  lastSave_ = platform_.clock.Monotonic();
}

void DayScan::DayChange(const DateTriple& d) {
  EndDay();
  StartDay(d);
}

void DayScan::EndDay() {
  if (!state_.harvesting) return;
  state_.harvesting = false;
  if (const SystemTotals* current = systems_.current()) carry_ = current->address;
  if (IsBlocked(state_.currentDay)) {
    systems_.Clear();
    requests_.DropDay();
    return;
  }
  if (systems_.empty()) {
    // Nothing to write: a request entry needs a system of the day.
    store_.FlushDay(systems_, state_.currentDay);
    requests_.DropDay();
    return;
  }
  if (!LockForDay(state_.currentDay)) {
    systems_.Clear();
    requests_.DropDay();
    return;
  }
  store_.FlushDay(systems_, state_.currentDay);
  requests_.CommitDay();
  if (platform_.clock.Monotonic() - lastSave_ >= kCheckpoint) SaveIndex();
}

bool DayScan::LockForDay(const DateTriple& day) {
  if (lock_) return true;
  lock_ = platform_.fs.LockFile(kStoreLockFile);
  store_.LoadYearIndex(day.year);
  return !store_.IsDayStored(day.month, day.day);
}

// A day is harvested when its entry is empty at the moment its first line
// is met; a stored day is skipped whole.
void DayScan::StartDay(const DateTriple& d) {
  state_.harvesting = !store_.IsDayStored(d.month, d.day) && !IsBlocked(d);
  state_.currentDay = d;
  // A pending request is followed up by the log's next day only, whether a
  // later run harvests the days between or not.
  if (!state_.harvesting) state_.requestPending = false;
}

// ---- as address_scan.cpp had it

constexpr size_t kScanWidth = 20;
constexpr size_t kShortestAddress = 4;  // 1:2/3
constexpr size_t kLongestAddress = 18;  // 12:1234/1234.12345

constexpr std::array<bool, 256> MakeAddressCharacters() {
  std::array<bool, 256> table{};
  for (const char c : std::string_view("1234567890:/."))
    table[static_cast<unsigned char>(c)] = true;
  return table;
}
constexpr std::array<bool, 256> kAddressCharacter = MakeAddressCharacters();

std::string_view AddressText(std::string_view lineText) {
  const size_t limit = lineText.size() < kScanWidth ? lineText.size() : kScanWidth;
  size_t length = 0;
  while (length < limit && kAddressCharacter[static_cast<unsigned char>(lineText[length])]) {
    ++length;
  }
  // A run of 19 or 20 characters is no address even when the text ends there.
  if (length < kShortestAddress || length > kLongestAddress) return {};
  return lineText.substr(0, length);
}

// ---- as transfer_line.cpp had it

// Three characters before the marker and the four of the marker.
constexpr size_t kMarkerEnd = 7;
// The "b" ends the byte count; two characters (", ") follow it.
constexpr size_t kAfterByteCount = 2;
// A duration of more than five characters carries hours.
constexpr size_t kMinutesSecondsWidth = 5;

constexpr int64_t kMinSeconds = std::numeric_limits<int32_t>::min();
constexpr int64_t kMaxSeconds = std::numeric_limits<int32_t>::max();

bool FitsSeconds(int64_t seconds) { return seconds >= kMinSeconds && seconds <= kMaxSeconds; }

std::string_view DropPrefix(std::string_view text, size_t n) {
  return n < text.size() ? text.substr(n) : std::string_view();
}

struct Transfer {
  Real6 bytes;
  int32_t seconds;
};

// The duration text: h:mm:ss (hours of any width) or mm:ss, the separator
// after the minutes being any character. Every partial sum must stay within
// 32 bits, as a day record stores the seconds in 32 bits.
std::optional<int32_t> ReadDuration(std::string_view s) {
  int64_t t = 0;
  if (s.size() > kMinutesSecondsWidth) {
    const size_t colon = s.find(':');
    const TextToIntResult hours =
        TextToInt(colon == std::string_view::npos ? std::string_view() : s.substr(0, colon));
    if (!hours.ok()) return std::nullopt;
    t = int64_t{hours.value} * 3600;
    if (!FitsSeconds(t)) return std::nullopt;
    s.remove_prefix(colon + 1);
  }
  const TextToIntResult minutes = TextToInt(s.substr(0, 2));
  if (!minutes.ok()) return std::nullopt;
  t += int64_t{minutes.value} * 60;
  if (!FitsSeconds(t)) return std::nullopt;
  const TextToIntResult seconds = TextToInt(DropPrefix(s, 3));
  if (!seconds.ok()) return std::nullopt;
  t += seconds.value;
  if (!FitsSeconds(t)) return std::nullopt;
  // Every booked transfer counts for at least one second.
  if (t == 0) t = 1;
  return static_cast<int32_t>(t);
}

std::optional<Transfer> ReadTransfer(std::string_view s) {
  if (s.find('.') != std::string_view::npos) return std::nullopt;
  s = DropPrefix(s, kMarkerEnd);
  const size_t b = s.find('b');
  if (b == std::string_view::npos) return std::nullopt;
  const TextToReal6Result bytes = TextToReal6(s.substr(0, b));
  if (!bytes.ok()) return std::nullopt;
  s = DropPrefix(s, b + 1 + kAfterByteCount);
  s = s.substr(0, s.find(','));
  const std::optional<int32_t> seconds = ReadDuration(s);
  if (!seconds) return std::nullopt;
  return Transfer{bytes.value, *seconds};
}

// Books the line whole or not at all; before the day's first address line,
// on the system the log selected last, which then joins the day.
void Book(SystemList& list, std::string_view lineText, Real6 SystemTotals::*bytes,
          int64_t SystemTotals::*seconds, const std::optional<NodeAddress>& carried) {
  SystemTotals* current = list.current();
  const std::optional<Transfer> transfer = ReadTransfer(lineText);
  if (!transfer) return;
  if (current == nullptr) {
    if (!carried) return;
    current = &list.FindOrInsertSystem(*carried);
  }
  const int64_t total = current->*seconds + transfer->seconds;
  if (!FitsSeconds(total)) return;
  current->*bytes = AddReal6(current->*bytes, transfer->bytes);
  current->*seconds = total;
}

void AddReceivedLine(SystemList& list, std::string_view lineText,
                     const std::optional<NodeAddress>& carried) {
  Book(list, lineText, &SystemTotals::bytesReceived, &SystemTotals::receiveSeconds, carried);
}

void AddSentLine(SystemList& list, std::string_view lineText,
                 const std::optional<NodeAddress>& carried) {
  Book(list, lineText, &SystemTotals::bytesSent, &SystemTotals::sendSeconds, carried);
}

// ---- as file_request.cpp had it (the request log itself is unchanged)

constexpr std::string_view kRequestLabel = "File(s) requested: ";
// The requested text starts at the 20th character of the line text, where it
// follows the label when the label begins the line.
constexpr size_t kRequestedTextStart = 19;

// The size after the requested text: two characters (" (") are passed over,
// and the size runs up to and including its "b".
std::string_view SizeText(std::string_view lineText, size_t end_of_request) {
  const size_t start = end_of_request + 2;
  if (start >= lineText.size()) return {};
  const std::string_view rest = lineText.substr(start);
  const size_t b = rest.find('b');
  return b == std::string_view::npos ? std::string_view() : rest.substr(0, b + 1);
}

void FileRequestFollowUp(std::string_view lineText, HarvestState& state, SystemList& list,
                         const std::optional<NodeAddress>& carried, RequestLog& log) {
  if (!state.requestPending) return;
  state.requestPending = false;
  const std::string& requested = state.requestedText;
  if (requested.empty()) return;
  const size_t at = lineText.find(requested);
  if (at == std::string_view::npos) return;
  // Before the day's first address line, on the system the log selected
  // last; with none at all, the request is dropped.
  const SystemTotals* current = list.current();
  if (current == nullptr) {
    if (!carried) return;
    current = &list.FindOrInsertSystem(*carried);
  }
  AppendRequestEntry(log, current->address, requested, SizeText(lineText, at + requested.size()),
                     state.currentDay);
}

void FileRequestDetect(std::string_view lineText, HarvestState& state, const RequestLog& log) {
  if (log.off()) return;
  if (lineText.find(kRequestLabel) == std::string_view::npos) return;
  state.requestPending = true;
  if (lineText.size() > kRequestedTextStart) {
    state.requestedText.assign(lineText.substr(kRequestedTextStart));
  } else {
    state.requestedText.clear();
  }
}

// ---- as mailer_log.cpp had it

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
DateTriple MailerLog::LineDater::Date(std::string_view line) {
  if (span_ != 0 && SameStart(line)) return date_;
  date_ = ParseDate(line);
  span_ = date_.valid() ? Span(line) : 0;
  if (span_ != 0) std::memcpy(bytes_, line.data(), span_);
  return date_;
}

bool MailerLog::LineDater::SameStart(std::string_view line) const {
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
size_t MailerLog::LineDater::Span(std::string_view line) {
  const size_t first = line.find('/');
  const size_t second = line.find('/', first + 1);
  const size_t span = second + 3;
  return span <= line.size() && span <= kMaxSpan ? span : 0;
}

void MailerLog::ScanLine(std::string_view line) {
  const DateTriple date = dater_.Date(line);
  if (scan_.EnterLine(date)) {
    ProcessHarvestedLine(line);
  } else if (YearIndex::InRange(date.month, date.day)) {
    const std::string_view lineText =
        line.size() > kLinePrefix ? line.substr(kLinePrefix) : std::string_view();
    const std::string_view address = AddressText(lineText);
    if (address.empty()) return;
    if (const std::optional<NodeAddress> parsed = ParseNodeAddress(address)) {
      scan_.NoteSelected(*parsed);
    }
  }
}

// All steps run for every line; they do not exclude one another.
void MailerLog::ProcessHarvestedLine(std::string_view line) {
  const std::string_view lineText =
      line.size() > kLinePrefix ? line.substr(kLinePrefix) : std::string_view();
  SystemList& systems = scan_.systems();
  reference::FileRequestFollowUp(lineText, scan_.state(), systems, scan_.carried(),
                                 scan_.requests());
  reference::FileRequestDetect(lineText, scan_.state(), scan_.requests());
  if (HasMarker(lineText, 'R')) AddReceivedLine(systems, lineText, scan_.carried());
  if (HasMarker(lineText, 'S')) AddSentLine(systems, lineText, scan_.carried());
  if (const std::string_view address = AddressText(lineText); !address.empty()) {
    SelectSystem(systems, address);
  }
}

// ---- as binkd_transfer.cpp had it

// Sizes and CPS of up to 18 digits fit 64 bits; binkd writes two decimals
// of CPS, and more than nine would mean nothing.
constexpr int kMaxDigits = 18;
constexpr int kMaxFractionDigits = 9;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Consumes `word` at the start of *text.
bool Skip(std::string_view* text, std::string_view word) {
  if (text->substr(0, word.size()) != word) return false;
  text->remove_prefix(word.size());
  return true;
}

// Consumes a run of 1 to kMaxDigits digits.
bool Digits(std::string_view* text, uint64_t* value, int* count) {
  *value = 0;
  *count = 0;
  while (!text->empty() && IsDigit(text->front())) {
    if (++*count > kMaxDigits) return false;
    *value = *value * 10 + static_cast<uint64_t>(text->front() - '0');
    text->remove_prefix(1);
  }
  return *count > 0;
}

// CPS as a whole number of hundredths (or other decimal fraction):
// value / 10^scale.
struct Decimal {
  uint64_t value = 0;
  int scale = 0;
};

bool ReadDecimal(std::string_view* text, Decimal* out) {
  int count = 0;
  if (!Digits(text, &out->value, &count)) return false;
  out->scale = 0;
  if (!Skip(text, ".")) return true;
  uint64_t fraction = 0;
  int fraction_digits = 0;
  if (!Digits(text, &fraction, &fraction_digits) || fraction_digits > kMaxFractionDigits ||
      count + fraction_digits > kMaxDigits) {
    return false;
  }
  for (int i = 0; i < fraction_digits; ++i) out->value *= 10;
  out->value += fraction;
  out->scale = fraction_digits;
  return true;
}

// bytes / CPS rounded to the nearest second (halves up), at least one
// second; exact, as binkd's CPS is the size over whole seconds.
std::optional<int32_t> TransferSeconds(uint64_t bytes, const Decimal& cps) {
  if (cps.value == 0) return 1;
  unsigned __int128 scaled = bytes;
  for (int i = 0; i < cps.scale; ++i) scaled *= 10;
  const unsigned __int128 seconds = (2 * scaled + cps.value) / (2 * cps.value);
  if (seconds > static_cast<unsigned __int128>(std::numeric_limits<int32_t>::max())) {
    return std::nullopt;
  }
  return seconds == 0 ? 1 : static_cast<int32_t>(seconds);
}

std::optional<BinkdTransfer> ReadBinkdTransfer(std::string_view message) {
  BinkdTransfer transfer;
  if (Skip(&message, "sent: ")) {
    transfer.sent = true;
  } else if (!Skip(&message, "rcvd: ")) {
    return std::nullopt;
  }
  // The file name may hold anything, brackets too: the figures are in the
  // last pair, which ends the line.
  while (!message.empty() && message.back() == ' ') message.remove_suffix(1);
  const size_t open = message.rfind('(');
  if (open == std::string_view::npos || message.empty() || message.back() != ')') {
    return std::nullopt;
  }
  std::string_view figures = message.substr(open + 1, message.size() - open - 2);
  uint64_t bytes = 0;
  int digits = 0;
  Decimal cps;
  if (!Digits(&figures, &bytes, &digits) || !Skip(&figures, ", ") || !ReadDecimal(&figures, &cps) ||
      !Skip(&figures, " CPS, ")) {
    return std::nullopt;
  }
  const std::string_view address = figures.substr(0, figures.find('@'));
  const std::optional<NodeAddress> parsed = ParseNodeAddress(address);
  if (!parsed) return std::nullopt;
  const std::optional<int32_t> seconds = TransferSeconds(bytes, cps);
  if (!seconds) return std::nullopt;
  transfer.address = *parsed;
  transfer.bytes = static_cast<int64_t>(bytes);
  transfer.seconds = *seconds;
  return transfer;
}

void BookBinkdTransfer(SystemList& systems, std::string_view message) {
  const std::optional<BinkdTransfer> transfer = ReadBinkdTransfer(message);
  if (!transfer) return;
  SystemTotals& system = systems.FindOrInsertSystem(transfer->address);
  Real6 SystemTotals::*bytes =
      transfer->sent ? &SystemTotals::bytesSent : &SystemTotals::bytesReceived;
  int64_t SystemTotals::*seconds =
      transfer->sent ? &SystemTotals::sendSeconds : &SystemTotals::receiveSeconds;
  const int64_t total = system.*seconds + transfer->seconds;
  // A day record holds 32-bit seconds; the line is booked whole or not at all.
  if (total > std::numeric_limits<int32_t>::max()) return;
  system.*bytes = AddReal6(system.*bytes, Real6::FromInteger(transfer->bytes));
  system.*seconds = total;
}

// ---- as binkd_log.cpp had it

void BinkdLog::Survey(uint64_t lineNumber, std::string_view line) {
  lineCount_ = lineNumber + 1;
  BinkdStamp stamp;
  if (!stamps_.Read(line, &stamp)) return;
  if (!calendar_.started()) first_ = stamp;
  if (!calendar_.Step(stamp.date)) return;
  if (stretches_.size() < maxStretches_) {
    stretches_.push_back({lineNumber, calendar_.day(), calendar_.newYears()});
  } else {
    stretches_.back().mixed = true;
  }
}

void BinkdLog::Anchor(const CalendarDate& lastChange) {
  const MonthDay changeDay{static_cast<uint8_t>(lastChange.month),
                           static_cast<uint8_t>(lastChange.day)};
  lastYear_ = YearOfLastDay(calendar_.lineDay(), lastChange.year, changeDay);
}

BinkdDay BinkdLog::DateOf(MonthDay day, int64_t newYears) const {
  return {lastYear_ - (calendar_.lineYears() - newYears), day};
}

DateTriple Triple(const BinkdDay& day) {
  return {day.day.month, day.day.day, static_cast<uint16_t>((day.year % 100 + 100) % 100)};
}

LogStart BinkdLog::start() const {
  const Stretch& first = stretches_.front();
  return {lastYear_ - calendar_.lineYears(), first.day.month, first.day.day, first_.secondOfDay};
}

void BinkdLog::Harvest(DayScan& scan, File& text, std::optional<BinkdDay>* running) const {
  // Lines of the running day handed over, or of the day before it, at the
  // head of this log are booked on it.
  std::optional<BinkdDay> carried = *running;
  const auto booked = [&carried](const BinkdDay& day) {
    if (carried && (day == *carried || IsDayBefore(day, *carried))) return *carried;
    carried.reset();
    return day;
  };
  std::unique_ptr<LineReader> reader;
  uint64_t next = 0;  // the number of the line the reader gives next
  std::string_view line;
  BinkdSessions sessions;
  for (size_t i = 0; i < stretches_.size(); ++i) {
    const Stretch& stretch = stretches_[i];
    const bool last = i + 1 == stretches_.size();
    *running = booked(DateOf(stretch.day, stretch.newYears));
    bool harvesting = scan.EnterLine(Triple(**running));
    if (!harvesting && !stretch.mixed) continue;
    if (!reader) {
      text.Seek(0);
      reader = reference::MakeLogReader(text);
    }
    while (next < stretch.firstLine && reader->ReadLine(&line)) ++next;
    // Lines binkd wrote after the first pass are left to the next run.
    const uint64_t end = last ? lineCount_ : stretches_[i + 1].firstLine;
    // The calendar as it stood at the stretch's first line.
    BinkdCalendar calendar;
    calendar.Step(stretch.day);
    const int64_t newYears = stretch.newYears;
    BinkdStampReader stamps;
    while (next < end && reader->ReadLine(&line)) {
      ++next;
      BinkdStamp stamp;
      if (!stamps.Read(line, &stamp)) continue;
      if (calendar.Step(stamp.date)) {
        if (!stretch.mixed) {
          // A line half written in the first pass, completed since, is left
          // to the next run; anywhere else the log changed under the harvest.
          if (last && next == lineCount_) break;
          throw LogChangedWhileRead(text.name());
        }
        *running = booked(DateOf(calendar.day(), newYears + calendar.newYears()));
        harvesting = scan.EnterLine(Triple(**running));
      }
      if (harvesting) reference::BookBinkdTransfer(scan.systems(), BinkdMessage(line));
      // Every stamped line of a stretch read goes to the tracker; the day
      // does not matter for which systems are listed.
      const std::optional<uint32_t> pid = BinkdProcessId(line);
      if (!pid) continue;
      const SessionOutcome outcome = sessions.Feed(*pid, BinkdDay{0, stamp.date}, stamp.secondOfDay,
                                                   ReadSessionEvent(line[0], BinkdMessage(line)));
      std::optional<NodeAddress> address;
      if (const auto* done = std::get_if<FinishedSession>(&outcome)) address = done->address;
      if (const auto* call = std::get_if<UnansweredCall>(&outcome)) address = call->address;
      if (harvesting && address) scan.systems().FindOrInsertSystem(*address);
    }
    if (next < end) throw LogChangedWhileRead(text.name());
  }
}

// ---- as log_source.cpp had it

constexpr size_t kCopyBuffer = 64 * 1024;

bool IsGzipName(const std::string& name) {
  return name.size() > 3 &&
         EqualsIgnoringCase(std::string_view(name).substr(name.size() - 3), ".gz");
}

std::unique_ptr<LogSource> LogSource::Open(Platform& platform, const std::string& name) {
  // Only a log that is not there is passed over: one that cannot be read
  // would lose its days for good once rotated away.
  std::unique_ptr<File> file = OpenIfPresent(platform.fs, name);
  if (!file) return nullptr;
  file = std::make_unique<CutCheckedFile>(std::move(file));
  const bool compressed = IsGzipName(name);
  if (compressed) file = std::make_unique<GzipFile>(std::move(file));
  return std::make_unique<LogSource>(platform, std::move(file), name.empty(), compressed);
}

// A compressed log is read whole first: a damaged one is not harvested.
void LogSource::Survey(LogFormatChoice choice, bool keepReading) {
  if (!compressed_) {
    SurveyLines(choice, keepReading);
    return;
  }
  try {
    SurveyLines(choice, false);
    if (format_ != LogFormat::kClassic) return;
    char scratch[4096];
    while (file_->Read(scratch, sizeof scratch) > 0) {
    }
  } catch (const FatalIoError& e) {
    if (e.number() != kExitDamagedCompressedLog) throw;
    damage_ = e;
  }
}

void LogSource::SurveyLines(LogFormatChoice choice, bool keepReading) {
  std::unique_ptr<LineReader> reader = reference::MakeLogReader(*file_);
  std::string_view line;
  uint64_t number = 0;
  while (reader->ReadLine(&line)) {
    format_ = DatedFormat(FirstBytes(line), choice);
    if (!format_) {
      ++number;
      continue;
    }
    if (*format_ == LogFormat::kBinkd) {
      SurveyBinkd(*reader, line, number);
      return;
    }
    classicStart_ = ParseDate(FirstBytes(line));
    if (keepReading) {
      firstLine_.assign(FirstBytes(line));
      reader_ = std::move(reader);
    }
    return;
  }
}

// The first pass numbers the lines of the text the second pass reads: the
// log itself, or the copy of standard input, which starts at the first
// dated line.
void LogSource::SurveyBinkd(LineReader& reader, std::string_view firstLine, uint64_t firstNumber) {
  uint64_t number = firstNumber;
  if (standardInput_) {
    int error = 0;
    copy_ = platform_.fs.CreateScratch("copy of standard input", &error);
    if (!copy_) throw FatalIoError::FromErrno("copy of standard input", "create", error);
    copyBuffer_.reserve(kCopyBuffer);
    number = 0;
  }
  std::string_view line = firstLine;
  do {
    if (copy_) CopyLine(line);
    binkd_.Survey(number++, line);
  } while (reader.ReadLine(&line));
  if (copy_) {
    copy_->Write(copyBuffer_.data(), copyBuffer_.size());
    copyBuffer_ = std::string();
  }
  const std::optional<CalendarDate> changed = file_->ModificationDate();
  // Standard input has no date of its own: it is taken as written today.
  binkd_.Anchor(changed ? *changed : platform_.clock.Today());
}

void LogSource::CopyLine(std::string_view line) {
  if (copyBuffer_.size() + line.size() + 1 > kCopyBuffer) {
    copy_->Write(copyBuffer_.data(), copyBuffer_.size());
    copyBuffer_.clear();
  }
  copyBuffer_.append(line);
  copyBuffer_.push_back('\n');
}

LogStart LogSource::start() const {
  if (damage_ && (!format_ || *format_ == LogFormat::kBinkd)) {
    const std::optional<CalendarDate> changed = file_->ModificationDate();
    if (!changed) return {std::numeric_limits<int64_t>::max(), 0, 0, 0};
    return {changed->year, changed->month, changed->day, 0};
  }
  if (*format_ == LogFormat::kBinkd) return binkd_.start();
  // The classic year has two digits; for ordering, the latest such year not
  // after this one.
  return {FullYear(classicStart_.year, platform_.clock.Today().year), classicStart_.month,
          classicStart_.day, 0};
}

void LogSource::Harvest(DayScan& scan, std::optional<BinkdDay>* binkdRunningDay) {
  if (!format_ || damage_) return;
  if (*format_ == LogFormat::kBinkd) {
    binkd_.Harvest(scan, copy_ ? *copy_ : *file_, binkdRunningDay);
    return;
  }
  binkdRunningDay->reset();
  MailerLog mailer(scan);
  std::unique_ptr<LineReader> reader = std::move(reader_);
  if (reader) {
    mailer.ScanLine(firstLine_);
  } else {
    file_->Seek(0);
    reader = reference::MakeLogReader(*file_);
  }
  std::string_view line;
  while (reader->ReadLine(&line)) mailer.ScanLine(FirstBytes(line));
}

void LogSource::Close() {
  if (copy_) copy_->Close();
  file_->Close();
}

// ---- as harvest_log.cpp had it

void HarvestLogAsBefore(Platform& platform, const Settings& settings) {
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
  std::optional<FatalIoError> damage;
  std::optional<BinkdDay> running;
  bool afterDamaged = false;
  for (const std::unique_ptr<LogSource>& log : logs) {
    if (log->damaged()) {
      // Nothing of a damaged log, nor of the days it may share with the
      // logs beside it.
      if (!damage) damage = *log->damaged();
      scan.BlockOpenDay();
      if (const std::optional<DateTriple> first = log->classicStart()) scan.BlockDay(*first);
      running.reset();
      afterDamaged = true;
      log->Close();
      continue;
    }
    if (afterDamaged) scan.BlockNextDay();
    afterDamaged = false;
    try {
      log->Harvest(scan, &running);
    } catch (const FatalIoError& e) {
      if (e.number() != kExitLogChanged) throw;
      scan.BlockOpenDay();
      scan.Finish();
      throw;
    }
    log->Close();
  }
  scan.Finish();
  if (damage) throw *damage;
}

}  // namespace

void HarvestLog(Platform& platform, const Settings& settings) {
  HarvestLogAsBefore(platform, settings);
}

}  // namespace lumatrak::reference
