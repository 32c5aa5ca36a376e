#include "store/store_check.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <tuple>
#include <unordered_set>

#include "platform/fatal_io_error.h"
#include "store/coding.h"
#include "store/format.h"
#include "store/link_record.h"
#include "store/stored_days.h"

namespace lumatrak {
namespace {

// Records read at a time: a large block keeps a big year's check to few reads.
constexpr int64_t kBlockRecords = 4096;

// A stored day's entry that has the form of a range, 1 <= first <= last.
struct DayRange {
  int64_t first = 0;
  int64_t last = 0;
  DateTriple day;
  bool overlapped = false;  // another day names some of the same records
  bool outOfOrder = false;
};

bool Before(const DateTriple& a, const DateTriple& b) {
  return std::tie(a.month, a.day) < std::tie(b.month, b.day);
}

// The address of a record as one number that orders as the address does.
uint64_t AddressKey(const uint8_t* record) {
  return (uint64_t{record[kZoneOffset]} << 48) |
         (uint64_t{DecodeFixed16(record + kNetOffset)} << 32) |
         (uint64_t{DecodeFixed16(record + kNodeOffset)} << 16) |
         DecodeFixed16(record + kPointOffset);
}

// Zero is stored as six 0 bytes; a zero exponent before anything else is
// not what any writer of the store puts there.
bool IsStoredReal(const uint8_t* bytes) {
  if (bytes[0] != 0) return true;
  return std::all_of(bytes + 1, bytes + kReal6Size, [](uint8_t b) { return b == 0; });
}

class YearChecker {
 public:
  YearChecker(FileSystem& fs, const YearFiles& files) : fs_(fs), files_(files) {
    check_.year = files.year;
    if (!files.indexNames.empty()) check_.indexName = files.indexNames.front();
    if (!files.dataNames.empty()) check_.dataName = files.dataNames.front();
    if (!files.linkNames.empty()) check_.linkName = files.linkNames.front();
  }

  YearCheck Run() {
    if (!CheckSpellings()) return std::move(check_);
    if (!ReadIndex()) return std::move(check_);
    OpenData();
    CheckEntries();
    CheckRecords();
    CheckLinks();
    if (data_) data_->Close();
    check_.contentsRead = true;
    std::sort(check_.damage.begin(), check_.damage.end(),
              [](const Damage& a, const Damage& b) { return a.kind < b.kind; });
    return std::move(check_);
  }

 private:
  Damage& Found(DamageKind kind) {
    for (Damage& damage : check_.damage) {
      if (damage.kind == kind) return damage;
    }
    check_.damage.push_back({});
    check_.damage.back().kind = kind;
    return check_.damage.back();
  }

  DateTriple Day(int month, int day) const {
    return {static_cast<uint16_t>(month), static_cast<uint16_t>(day),
            static_cast<uint16_t>(files_.year)};
  }

  // Two spellings of one file: the harvest and the report could each take
  // another, so neither is read.
  bool CheckSpellings() {
    bool one = true;
    for (const std::vector<std::string>* names :
         {&files_.indexNames, &files_.dataNames, &files_.linkNames}) {
      if (names->size() < 2) continue;
      Damage& damage = Found(DamageKind::kTwoSpellings);
      if (damage.count++ == 0) damage.names = {(*names)[0], (*names)[1]};
      one = false;
    }
    return one;
  }

  bool ReadIndex() {
    if (check_.indexName.empty()) return true;  // no day stored: the index is all zero
    const IndexReading reading = ReadIndexForLook(fs_, check_.indexName);
    if (!reading.present) {
      check_.indexName.clear();
      return true;
    }
    if (!reading.whole()) {
      Damage& damage = Found(DamageKind::kShortIndex);
      damage.count = 1;
      damage.size = reading.size;
      return false;
    }
    index_ = reading.index;
    check_.indexExtraBytes = reading.size - kYearIndexSize;
    return true;
  }

  void OpenData() {
    if (check_.dataName.empty()) return;
    OpenOutcome outcome;
    data_ = fs_.Open(check_.dataName, OpenMode::kRead, &outcome);
    if (!data_) {
      if (outcome.error != ENOENT) {
        throw FatalIoError::FromErrno(outcome.path.empty() ? check_.dataName : outcome.path, "open",
                                      outcome.error);
      }
      check_.dataName.clear();
      return;
    }
    const uint64_t size = data_->Size();
    check_.dataRecords = static_cast<int64_t>(size / kDayRecordSize);
    check_.partialBytes = size % kDayRecordSize;
  }

  // The link figures file against the day data file, record for record.
  // Only its header can be damaged: any record reads as some figures.
  void CheckLinks() {
    if (check_.linkName.empty()) return;
    OpenOutcome outcome;
    std::unique_ptr<File> links = fs_.Open(check_.linkName, OpenMode::kRead, &outcome);
    if (!links) {
      if (outcome.error != ENOENT) {
        throw FatalIoError::FromErrno(outcome.path.empty() ? check_.linkName : outcome.path, "open",
                                      outcome.error);
      }
      check_.linkName.clear();
      return;
    }
    const uint64_t size = links->Size();
    uint8_t header[kLinkHeaderSize] = {};
    size_t have = 0;
    while (size >= kLinkHeaderSize && have < kLinkHeaderSize) {
      const size_t got =
          links->Read(reinterpret_cast<char*>(header) + have, kLinkHeaderSize - have);
      if (got == 0) break;
      have += got;
    }
    links->Close();
    LinkLayout layout;
    const std::string fault = CheckLinkHeader(
        header, size >= kLinkHeaderSize ? have : static_cast<size_t>(size), &layout);
    if (!fault.empty()) {
      Damage& damage = Found(DamageKind::kLinkHeader);
      damage.count = 1;
      damage.reason = fault;
      damage.size = size;
      return;
    }
    check_.linksRead = true;
    check_.linkRecords = static_cast<int64_t>((size - kLinkHeaderSize) / layout.recordSize());
    check_.linkPartialBytes = (size - kLinkHeaderSize) % layout.recordSize();
    check_.linkRecordsPastData = std::max<int64_t>(0, check_.linkRecords - check_.dataRecords);
  }

  // The entries alone, in calendar order, against the day data file's length.
  void CheckEntries() {
    int64_t lastNamed = 0;
    for (int month = 1; month <= kMonths; ++month) {
      for (int day = 1; day <= kDaysPerMonth; ++day) {
        const IndexEntry& entry = index_.At(month, day);
        if (entry.first != 0) ++check_.days;
        if (entry.first == 0 && entry.last == 0) continue;
        if (entry.first < 1 || entry.first > entry.last) {
          Damage& damage = Found(DamageKind::kEntryNotARange);
          if (damage.count++ == 0) {
            damage.day = Day(month, day);
            damage.entry = entry;
          }
          continue;
        }
        ranges_.push_back({entry.first, entry.last, Day(month, day)});
        lastNamed = std::max<int64_t>(lastNamed, entry.last);
        if (entry.last > check_.dataRecords) {
          Damage& damage = Found(DamageKind::kPastEnd);
          if (damage.count++ == 0) {
            damage.day = Day(month, day);
            damage.entry = entry;
            damage.held = check_.dataRecords;
          }
        }
      }
    }
    std::sort(ranges_.begin(), ranges_.end(), [](const DayRange& a, const DayRange& b) {
      return std::tie(a.first, a.last) < std::tie(b.first, b.last);
    });
    // In order of first record, a range that starts at or before the
    // furthest end so far shares records with the range that reaches it.
    size_t furthest = 0;
    for (size_t i = 0; i < ranges_.size(); ++i) {
      if (i > 0 && ranges_[i].first <= ranges_[furthest].last) {
        DayRange& a = ranges_[furthest];
        DayRange& b = ranges_[i];
        a.overlapped = b.overlapped = true;
        Damage& damage = Found(DamageKind::kOverlap);
        const DateTriple& early = Before(a.day, b.day) ? a.day : b.day;
        const DateTriple& late = Before(a.day, b.day) ? b.day : a.day;
        if (damage.count++ == 0 || Before(early, damage.day)) {
          damage.day = early;
          damage.otherDay = late;
        }
      }
      if (i == 0 || ranges_[i].last > ranges_[furthest].last) furthest = i;
    }
    check_.recordsPastLast = std::max<int64_t>(0, check_.dataRecords - lastNamed);
  }

  // One pass over the records the stored days name, in file order.
  void CheckRecords() {
    // The named records the file holds, as disjoint runs in file order.
    std::vector<std::pair<int64_t, int64_t>> runs;
    for (const DayRange& range : ranges_) {
      const int64_t last = std::min(range.last, check_.dataRecords);
      if (range.first > last) continue;
      if (!runs.empty() && range.first <= runs.back().second + 1) {
        runs.back().second = std::max(runs.back().second, last);
      } else {
        runs.emplace_back(range.first, last);
      }
    }
    for (const auto& [first, last] : runs) check_.records += last - first + 1;
    check_.unnamedRecords = check_.dataRecords - check_.records - check_.recordsPastLast;

    std::vector<uint8_t> block;
    for (const auto& [first, last] : runs) {
      data_->Seek(static_cast<uint64_t>(first - 1) * kDayRecordSize);
      for (int64_t next = first; next <= last;) {
        const int64_t count = std::min(kBlockRecords, last - next + 1);
        block.resize(static_cast<size_t>(count) * kDayRecordSize);
        ReadBlock(block);
        for (int64_t i = 0; i < count; ++i) {
          CheckRecord(next + i, block.data() + static_cast<size_t>(i) * kDayRecordSize);
        }
        next += count;
      }
    }
    check_.systems = static_cast<int64_t>(systems_.size());
    Damage* outOfOrder = nullptr;
    for (const DayRange& range : ranges_) {
      if (!range.outOfOrder) continue;
      outOfOrder = &Found(DamageKind::kOutOfOrder);
      if (outOfOrder->count++ == 0 || Before(range.day, outOfOrder->day)) {
        outOfOrder->day = range.day;
        outOfOrder->entry = {static_cast<int32_t>(range.first), static_cast<int32_t>(range.last)};
      }
    }
  }

  void ReadBlock(std::vector<uint8_t>& block) {
    size_t have = 0;
    while (have < block.size()) {
      const size_t got =
          data_->Read(reinterpret_cast<char*>(block.data()) + have, block.size() - have);
      if (got == 0) {
        throw FatalIoError(data_->name(), "read", kExitShortDayData,
                           "the file was cut short while it was checked");
      }
      have += got;
    }
  }

  void CheckRecord(int64_t number, const uint8_t* record) {
    // The day of the record: of the ranges begun by now, the one reaching
    // furthest, which holds it because the record is named.
    while (nextRange_ < ranges_.size() && ranges_[nextRange_].first <= number) {
      if (!cover_ || ranges_[nextRange_].last > cover_->last) cover_ = &ranges_[nextRange_];
      ++nextRange_;
    }
    // A log can name zone 0 (0:5/1 parses and is stored), but no log names
    // 0:0/0: an address of zeros is a zeroed block, as a crash leaves one.
    const bool zoneZero = AddressKey(record) == 0;
    const bool realsStored =
        IsStoredReal(record + kBytesSentOffset) && IsStoredReal(record + kBytesReceivedOffset);
    if (zoneZero) NoteUndecodable(DamageKind::kZoneZero, number);
    if (!realsStored) NoteUndecodable(DamageKind::kNotAReal, number);
    if (zoneZero || !realsStored) return;

    const uint64_t key = AddressKey(record);
    systems_.insert(key);
    check_.bytesSent.Add(record + kBytesSentOffset);
    check_.bytesReceived.Add(record + kBytesReceivedOffset);
    check_.sendSeconds += static_cast<int32_t>(DecodeFixed32(record + kSendSecondsOffset));
    check_.receiveSeconds += static_cast<int32_t>(DecodeFixed32(record + kReceiveSecondsOffset));
    // Where days share records, the overlap is the finding; their order
    // says nothing more.
    if (cover_->overlapped) return;
    if (previousRange_ == cover_ && key <= previousKey_) cover_->outOfOrder = true;
    previousRange_ = cover_;
    previousKey_ = key;
  }

  void NoteUndecodable(DamageKind kind, int64_t number) {
    Damage& damage = Found(kind);
    if (damage.count++ == 0) {
      damage.record = number;
      damage.day = cover_->day;
      damage.entry = {static_cast<int32_t>(cover_->first), static_cast<int32_t>(cover_->last)};
    }
  }

  FileSystem& fs_;
  const YearFiles& files_;
  YearCheck check_;
  YearIndex index_;
  std::unique_ptr<File> data_;
  std::vector<DayRange> ranges_;  // in order of first record
  std::unordered_set<uint64_t> systems_;
  size_t nextRange_ = 0;
  DayRange* cover_ = nullptr;
  const DayRange* previousRange_ = nullptr;
  uint64_t previousKey_ = 0;
};

}  // namespace

YearCheck CheckYear(FileSystem& fs, const YearFiles& files) { return YearChecker(fs, files).Run(); }

}  // namespace lumatrak
