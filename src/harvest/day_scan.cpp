#include "harvest/day_scan.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "store/format.h"
#include "store/year_file_name.h"
#include "store/year_index.h"

namespace lumatrak {
namespace {

size_t DayNumber(int month, int day) {
  return static_cast<size_t>((month - 1) * kDaysPerMonth + (day - 1));
}

}  // namespace

DayScan::DayScan(Platform& platform, const Settings& settings)
    : platform_(platform),
      requestLogName_(settings.fileRequestLog),
      index_(platform.fs),
      handedOver_(kMonths * kDaysPerMonth),
      day_(platform.fs, settings.fileRequestLog),
      lastSave_(platform.clock.Monotonic()),
      store_(platform.fs),
      requestFile_{platform.fs, settings.fileRequestLog},
      writer_(kMaxPendingBytes) {
  state_.todays.push_back(Today(platform.clock));
  day_.resolver = this;
}

// Asked only while the days before are with the parsing thread.
std::optional<NodeAddress> DayScan::ResolveCarry() {
  return parser_ ? parser_->CarryAfterClosedDays() : std::nullopt;
}

// A failure in storing them ends it: the store's thread is failed already.
DayScan::~DayScan() {
  try {
    StoreEndedDays();
  } catch (...) {
  }
}

void DayScan::ParseDaysAside(DayParser::ParseLine parse) {
  // On one processor a second thread would only take turns with this one.
  if (std::thread::hardware_concurrency() == 1) return;
  parseLine_ = parse;
}

void DayScan::Settle() {
  if (dayAside_) {
    parser_->TakeOpenDay(day_);
    dayAside_ = false;
  }
  parseLine_ = nullptr;
  StoreEndedDays();
  writer_.Settle();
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
  StoreEndedDays();
  SaveIndex();
  if (requestFile_.opened()) writer_.Post([this] { requestFile_.Close(); });
  // A failure on the store's thread stops the run here, still under the lock.
  writer_.Settle();
  lock_.reset();
}

// The old day's entry goes into the held index before that index is saved.
void DayScan::YearChange(const DateTriple& d) {
  EndDay();
  StoreEndedDays();
  SaveIndex();
  LoadYear(d.year);
  state_.indexHeld = true;
  StartDay(d);
}

// A year without an index, the usual new year, needs no waiting: all its
// days are to harvest, and the log is read on while the old year's index is
// saved. The index is still looked for, by the store's thread, after that
// save; under the lock nobody else can have made one meanwhile (and before
// the lock, the first day stored reloads the index anyway).
void DayScan::LoadYear(int year) {
  // An index this run saves may still be on its way to the disk.
  if (std::find(savedYears_.begin(), savedYears_.end(), year) != savedYears_.end()) {
    writer_.Settle();
  }
  // The listing comes after the opens handed over, as it was made.
  writer_.SettleMarked(kOpensFile);
  if (!index_.ListsYearIndex(year)) {
    index_.HoldYearIndex(YearIndex());
    ForgetHandedOver();
    writer_.Post([this, year] { store_.ReadYearIndex(year); }, 0, kOpensFile);
    return;
  }
  writer_.Settle();
  index_.ReadYearIndex(year);
  HandOverIndex();
}

void DayScan::ForgetHandedOver() {
  std::fill(handedOver_.begin(), handedOver_.end(), false);
  changed_ = false;
  dayDataOpen_ = false;
}

void DayScan::HandOverIndex() {
  ForgetHandedOver();
  writer_.Post([this, index = index_.index()] { store_.HoldYearIndex(index); });
}

// The requests of the days an index names are on disk before the index.
void DayScan::SaveIndex() {
  if (!changed_) return;
  const int year = state_.currentDay.year;
  // Begun at once: its waits for the disk are what the log is read beside.
  writer_.Post(
      [this, year] {
        requestFile_.Flush();
        store_.SaveYearIndex(year);
      },
      0, 0, true);
  changed_ = false;
  dayDataOpen_ = false;  // the save closes it
  if (std::find(savedYears_.begin(), savedYears_.end(), year) == savedYears_.end()) {
    savedYears_.push_back(year);
  }
  lastSave_ = platform_.clock.Monotonic();
}

void DayScan::DayChange(const DateTriple& d) {
  EndDay();
  StartDay(d);
}

void DayScan::EndDay() {
  if (!state_.harvesting) return;
  state_.harvesting = false;
  EndedDay ended{std::make_unique<ParsedDay>(), dayAside_, 0};
  ended.parsed->day = state_.currentDay;
  ended.parsed->afterDayPassedOver = startsAfterPassedDay_;
  ended.parsed->links = std::exchange(links_, DayLinks());
  if (dayAside_) {
    ended.ticket = parser_->Close(ended.parsed.get());
    carry_ = {false, std::nullopt};  // the parsing thread learns it
  } else {
    carry_ = day_.CarryOut();
    day_.EndInto(*ended.parsed);
  }
  dayAside_ = false;
  ended_.push_back(std::move(ended));
  StoreEndedDays(lock_ ? kStoreAfter : 0);
}

void DayScan::StoreEndedDays(size_t keep) {
  while (ended_.size() > keep) {
    EndedDay& ended = ended_.front();
    if (ended.aside) parser_->Wait(ended.ticket);
    const std::unique_ptr<ParsedDay> parsed = std::move(ended.parsed);
    ended_.pop_front();
    StoreDay(*parsed);
  }
}

void DayScan::BlockDay(const DateTriple& d) {
  if (!IsBlocked(d)) blocked_.push_back(d);
}

void DayScan::BlockOpenDay() {
  if (state_.currentDay.valid()) BlockDay(state_.currentDay);
}

bool DayScan::IsBlocked(const DateTriple& d) const {
  return std::find(blocked_.begin(), blocked_.end(), d) != blocked_.end();
}

void DayScan::ContinueFromDayBefore(ParsedDay& parsed) {
  const std::optional<NodeAddress> carried =
      parsed.carryIn.known ? parsed.carryIn.address : storedCarry_;
  storedCarry_ = parsed.carryOut.known ? parsed.carryOut.address : carried;
  if (parsed.afterDayPassedOver) storedPending_.reset();
  if (!parsed.readsRequests) return;  // a binkd day: a pending request waits on
  const std::optional<std::string> pending = std::exchange(storedPending_, parsed.pendingOut);
  if (!pending || !carried) return;
  HarvestState state;
  state.currentDay = parsed.day;
  state.requestPending = true;
  state.requestedText = *pending;
  if (!FollowUpMatches(parsed.firstLineText, state)) return;
  parsed.entries.insert(0, FollowUpEntry(parsed.firstLineText, state, *carried));
  // The request's system is one of the day's, if only by it.
  const auto at = std::lower_bound(
      parsed.records.begin(), parsed.records.end(), *carried,
      [](const DayRecord& record, const NodeAddress& address) { return record.address < address; });
  if (at == parsed.records.end() || at->address != *carried) {
    DayRecord record;
    record.address = *carried;
    parsed.figures.insert(parsed.figures.begin() + (at - parsed.records.begin()), LinkFigures());
    parsed.records.insert(at, record);
  }
}

void DayScan::StoreDay(ParsedDay& parsed) {
  ContinueFromDayBefore(parsed);
  const DateTriple day = parsed.day;
  if (IsBlocked(day)) return;
  MergeDayLinks(parsed.records, parsed.figures, parsed.links);
  if (parsed.records.empty()) {
    // Nothing to write: a request entry needs a system of the day.
    writer_.Post([this, day] { store_.FlushDay(std::vector<DayRecord>(), day); });
    return;
  }
  if (!LockForDay(day)) return;
  // Moved, not copied: the records stay where the parsing thread made them
  // until the store's thread writes them.
  // Counted as the day data's bytes alone: the figures ride along, and
  // counting them too would hold the reading thread back far more often.
  const size_t bytes = parsed.records.size() * kDayRecordSize;
  writer_.Post([this, records = std::move(parsed.records), figures = std::move(parsed.figures),
                day] { store_.FlushDay(records, figures, day); },
               bytes, dayDataOpen_ ? 0 : kOpensFile);
  dayDataOpen_ = true;
  changed_ = true;
  handedOver_[DayNumber(day.month, day.day)] = true;
  std::string entries = std::move(parsed.entries);
  if (!entries.empty()) {
    if (!requestFile_.opened()) {
      // Opened (reading its end) here, after what was handed over, so that
      // reads stay in this thread.
      writer_.Settle();
      requestFile_.Open();
    }
    const size_t size = entries.size();
    writer_.Post(
        [this, entries = std::move(entries)] {
          requestFile_.AddTaken(entries);
          requestFile_.CommitDay();
        },
        size);
  }
  if (platform_.clock.Monotonic() - lastSave_ >= kCheckpoint) SaveIndex();
}

bool DayScan::LockForDay(const DateTriple& day) {
  if (lock_) return true;
  writer_.Settle();
  lock_ = platform_.fs.LockFile(kStoreLockFile);
  index_.LoadYearIndex(day.year);
  HandOverIndex();
  return !IsDayStored(day.month, day.day);
}

bool DayScan::IsDayStored(int month, int day) const {
  return index_.IsDayStored(month, day) ||
         (YearIndex::InRange(month, day) && handedOver_[DayNumber(month, day)]);
}

// A day is harvested when its entry is empty at the moment its first line
// is met; a stored day is skipped whole.
void DayScan::StartDay(const DateTriple& d) {
  // An ended day of the same date decides, once stored, whether it is stored.
  if (IsDayEnded(d)) StoreEndedDays();
  state_.harvesting = !IsDayStored(d.month, d.day) && !IsBlocked(d);
  state_.currentDay = d;
  if (!state_.harvesting) {
    // A request is followed up by the log's next day, not by one a later
    // run harvests: what a rerun stores may not hang on what is stored.
    dayPassedOver_ = true;
    return;
  }
  startsAfterPassedDay_ = std::exchange(dayPassedOver_, false);
  if (parseLine_ != nullptr && lock_ && parser_ == nullptr) {
    try {
      parser_ = std::make_unique<DayParser>(platform_.fs, requestLogName_);
    } catch (const std::system_error&) {
      parseLine_ = nullptr;  // no second thread: every day is parsed here
    }
  }
  dayAside_ = parseLine_ != nullptr && lock_ && parser_->NearlyIdle();
  if (dayAside_) {
    parser_->Open(d, parseLine_, carry_);
  } else {
    day_.Start(d, carry_);
  }
}

bool DayScan::IsDayEnded(const DateTriple& d) const {
  for (const EndedDay& ended : ended_) {
    const DateTriple& day = ended.parsed->day;
    if (day.month == d.month && day.day == d.day) return true;
  }
  return false;
}

}  // namespace lumatrak
