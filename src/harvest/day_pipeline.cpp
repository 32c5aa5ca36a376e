#include "harvest/day_pipeline.h"

#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "store/format.h"
#include "store/year_file_name.h"
#include "store/year_index.h"

namespace lumatrak {

DayPipeline::DayPipeline(Platform& platform, const Settings& settings, DayDecisions& days)
    : platform_(platform),
      days_(days),
      requestLogName_(settings.fileRequestLog),
      index_(platform.fs),
      day_(platform.fs, settings.fileRequestLog),
      store_(platform.fs),
      requestFile_{platform.fs, settings.fileRequestLog},
      writer_(kMaxPendingBytes) {
  day_.resolver = this;
}

// Asked only while the days before are with the parsing thread.
std::optional<NodeAddress> DayPipeline::ResolveCarry() {
  return parser_ ? parser_->CarryAfterClosedDays() : std::nullopt;
}

// A failure in storing them ends it: the store's thread is failed already.
DayPipeline::~DayPipeline() {
  try {
    StoreEndedDays();
  } catch (...) {
  }
}

void DayPipeline::ParseDaysAside(DayParser::ParseLine parse) {
  // On one processor a second thread would only take turns with this one.
  if (std::thread::hardware_concurrency() == 1) return;
  parseLine_ = parse;
}

void DayPipeline::Settle() {
  if (dayAside_) {
    parser_->TakeOpenDay(day_);
    dayAside_ = false;
  }
  parseLine_ = nullptr;
  StoreEndedDays();
  writer_.Settle();
}

void DayPipeline::Finish() {
  StoreEndedDays();
  SaveIndex();
  if (requestFile_.opened()) writer_.Post([this] { requestFile_.Close(); });
  // A failure on the store's thread stops the run here, still under the lock.
  writer_.Settle();
  lock_.reset();
}

// The old day's entry goes into the held index before that index is saved.
void DayPipeline::ChangeYear(int year) {
  StoreEndedDays();
  SaveIndex();
  LoadYear(year);
}

// A year without an index, the usual new year, needs no waiting: all its
// days are to harvest, and the log is read on while the old year's index is
// saved. The index is still looked for, by the store's thread, after that
// save; under the lock nobody else can have made one meanwhile (and before
// the lock, the first day stored reloads the index anyway).
void DayPipeline::LoadYear(int year) {
  // An index this run saves may still be on its way to the disk.
  if (days_.SavesYear(year)) writer_.Settle();
  // The listing comes after the opens handed over, as it was made.
  writer_.SettleMarked(kOpensFile);
  if (!index_.ListsYearIndex(year)) {
    days_.HoldIndex(YearIndex());
    dayDataOpen_ = false;
    writer_.Post([this, year] { store_.ReadYearIndex(year); }, 0, kOpensFile);
    return;
  }
  writer_.Settle();
  index_.ReadYearIndex(year);
  HandOverIndex();
}

void DayPipeline::HandOverIndex() {
  days_.HoldIndex(index_.index());
  dayDataOpen_ = false;
  writer_.Post([this, index = index_.index()] { store_.HoldYearIndex(index); });
}

// The requests of the days an index names are on disk before the index.
void DayPipeline::SaveIndex() {
  if (!days_.SaveDue()) return;
  const int year = days_.currentDay().year;
  // Begun at once: its waits for the disk are what the log is read beside.
  writer_.Post(
      [this, year] {
        requestFile_.Flush();
        store_.SaveYearIndex(year);
      },
      0, 0, true);
  dayDataOpen_ = false;  // the save closes it
  days_.NoteSaved(year);
}

void DayPipeline::EndDay(const DateTriple& day, bool afterDayPassedOver) {
  EndedDay ended{std::make_unique<ParsedDay>(), dayAside_, 0};
  ended.parsed->day = day;
  ended.parsed->afterDayPassedOver = afterDayPassedOver;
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
  // Before the lock a day is stored at its end: it may find days another
  // harvest stored, which changes what the next days are.
  StoreEndedDays(days_.locked() ? kStoreAfter : 0);
}

void DayPipeline::StoreEndedDays(size_t keep) {
  while (ended_.size() > keep) {
    EndedDay& ended = ended_.front();
    if (ended.aside) parser_->Wait(ended.ticket);
    const std::unique_ptr<ParsedDay> parsed = std::move(ended.parsed);
    ended_.pop_front();
    StoreDay(*parsed);
  }
}

void DayPipeline::StoreDay(ParsedDay& parsed) {
  handOn_.ContinueFromDayBefore(parsed);
  const DateTriple day = parsed.day;
  if (days_.IsBlocked(day)) return;
  // The links are joined to the records already; a record the day before
  // handed on knows what the others do.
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
  days_.NoteHandedOver(day);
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
  if (days_.CheckpointDue()) SaveIndex();
}

bool DayPipeline::LockForDay(const DateTriple& day) {
  if (!days_.LockDue()) return true;
  writer_.Settle();
  lock_ = platform_.fs.LockFile(kStoreLockFile);
  days_.NoteLocked();
  index_.LoadYearIndex(day.year);
  HandOverIndex();
  return !days_.IsDayStored(day.month, day.day);
}

void DayPipeline::StoreIfEnded(const DateTriple& d) {
  for (const EndedDay& ended : ended_) {
    const DateTriple& day = ended.parsed->day;
    if (day.month == d.month && day.day == d.day) {
      StoreEndedDays();
      return;
    }
  }
}

void DayPipeline::OpenDay(const DateTriple& d) {
  if (parseLine_ != nullptr && days_.locked() && parser_ == nullptr) {
    try {
      parser_ = std::make_unique<DayParser>(platform_.fs, requestLogName_);
    } catch (const std::system_error&) {
      parseLine_ = nullptr;  // no second thread: every day is parsed here
    }
  }
  dayAside_ = parseLine_ != nullptr && days_.locked() && parser_->NearlyIdle();
  if (dayAside_) {
    parser_->Open(d, parseLine_, carry_);
  } else {
    day_.Start(d, carry_);
  }
}

}  // namespace lumatrak
