/*
 * Adds up the walked records per system, and per day and row on the way. The walk calls BeginDay,
 * Records for each run, then EndDay; a record's address becomes a key, SlotOf finds or adds its
 * system, and Merge adds to that slot. The vectors kept by slot must grow and be reordered
 * together. Reorder changes slot numbers, so no slot or reference may be held across a call that
 * can add a system. Day sums and the open row are members, so they carry on from one run to the
 * next.
 */
#include "report/range_merge.h"

#include <algorithm>
#include <utility>

#include "store/coding.h"
#include "store/format.h"

namespace lumatrak {
namespace {

constexpr uint32_t kNoSlot = ~uint32_t{0};
// Keys hold 56 bits; the top bit of a system's key says whether it passes.
constexpr uint64_t kPassesBit = uint64_t{1} << 63;
constexpr int kInitialBucketBits = 10;

// A stored address as one number that sorts as the address does.
uint64_t AddressKey(const uint8_t* record) {
  // Zone, net, node and point from the top down, so zones are compared first: 2:5020/1 with point
  // 0 is 2 << 48 | 5020 << 32 | 1 << 16.
  return (uint64_t{record[kZoneOffset]} << 48) |
         (uint64_t{DecodeFixed16(record + kNetOffset)} << 32) |
         (uint64_t{DecodeFixed16(record + kNodeOffset)} << 16) |
         DecodeFixed16(record + kPointOffset);
}

NodeAddress AddressOfKey(uint64_t key) {
  return {static_cast<uint8_t>(key >> 48), static_cast<uint16_t>(key >> 32),
          static_cast<uint16_t>(key >> 16), static_cast<uint16_t>(key)};
}

// The 48 bits of a Real6 inside a record, read as eight bytes (which the
// compiler makes one load): the record goes on past either byte count.
uint64_t RealBits(const uint8_t* field) {
  static_assert(kBytesReceivedOffset + 8 <= kDayRecordSize);
  return DecodeFixed64(field) & ((uint64_t{1} << 48) - 1);
}

int32_t Seconds(const uint8_t* field) { return static_cast<int32_t>(DecodeFixed32(field)); }

// A Real6 is zero when its exponent byte, the lowest of its bits, is.
bool IsNonZero(uint64_t realBits) { return (realBits & 0xFF) != 0; }

}  // namespace

// Keeps the filters by reference and the sink as a bare pointer, so both must outlive the merge.
// The shift of 64 - 10 = 54 leaves the hash's top ten bits, a bucket from 0 to 1023.
RangeMerge::RangeMerge(const AddressFilters& filters, DayTarget days, DayRowSink* rows)
    : filters_(filters),
      days_(std::move(days)),
      rows_(rows),
      buckets_(size_t{1} << kInitialBucketBits, 0),
      hashShift_(64 - kInitialBucketBits) {}

void RangeMerge::BeginDay(const DateTriple& date) {
  date_ = date;
  dateSeen_ = static_cast<uint32_t>(WalkPositionNumber(date) + 1);
  daySent_ = ExactByteSum();
  dayReceived_ = ExactByteSum();
  dayLinks_ = LinkSums();
  dayPasses_ = false;
  rowOpen_ = false;
}

void RangeMerge::Records(const uint8_t* records, const LinkFigures* figures, size_t count) {
  if (count == 0) return;
  anyRecord_ = true;
  if (figures != nullptr) {
    KeepLinks();
    if (rows_ != nullptr) {
      MergeWithLinks<true>(records, figures, count);
    } else {
      MergeWithLinks<false>(records, figures, count);
    }
  } else if (rows_ != nullptr) {
    Merge<true, LinkWork::kNone>(records, nullptr, count);
  } else {
    Merge<false, LinkWork::kNone>(records, nullptr, count);
  }
}

// One known figure sends the whole run through the full loop. KeepLinkSums must come first, as
// that loop writes links_ by slot.
template <bool kRows>
void RangeMerge::MergeWithLinks(const uint8_t* records, const LinkFigures* figures, size_t count) {
  bool anyKnown = false;
  for (size_t i = 0; i < count; ++i) anyKnown |= figures[i].known != 0;
  if (anyKnown) {
    KeepLinkSums();
    Merge<kRows, LinkWork::kFigures>(records, figures, count);
  } else {
    Merge<kRows, LinkWork::kSeen>(records, figures, count);
  }
}

// Adds each count to its system, to the day when the system passes, and to the open row; the
// template arguments take link and row work out of the loops that do without it.
template <bool kRows, RangeMerge::LinkWork kLinks>
void RangeMerge::Merge(const uint8_t* records, const LinkFigures* figures, size_t count) {
  // The day's sums in locals for the loop: as members, every store into a
  // system's sums could change them, so each would be reloaded per record.
  ExactByteSum daySent = daySent_;
  ExactByteSum dayReceived = dayReceived_;
  uint64_t signBits = 0;
  bool anyPasses = false;
  const uint8_t* record = records;
  for (size_t i = 0; i < count; ++i, record += kDayRecordSize) {
    const uint64_t key = AddressKey(record);
    // May add a system and so reorder all slots: the reference must be taken after this call and
    // holds for this record only.
    const uint32_t slot = SlotOf(key);
    HotSums& hot = hot_[slot];
    const bool passes = (hot.keyAndPasses & kPassesBit) != 0;
    anyPasses |= passes;
    const uint8_t* sent = record + kBytesSentOffset;
    const uint8_t* received = record + kBytesReceivedOffset;
    const uint64_t sentBits = RealBits(sent);
    const uint64_t receivedBits = RealBits(received);
    signBits |= sentBits | receivedBits;
    int64_t sentWhole;
    int64_t receivedWhole;
    const bool sentIsWhole = exact_sum::SmallWholeNumberOfBits(sentBits, &sentWhole);
    const bool receivedIsWhole = exact_sum::SmallWholeNumberOfBits(receivedBits, &receivedWhole);
    // The short way touches the hot part alone; when the count is no small whole number or
    // TryAddWhole refuses, Add works from the stored bytes with the cold sum at hand.
    if (!(sentIsWhole && exact_sum::TryAddWhole(hot.bytesSent, sentWhole))) {
      exact_sum::Add(hot.bytesSent, cold_[slot].bytesSent, sent);
    }
    if (!(receivedIsWhole && exact_sum::TryAddWhole(hot.bytesReceived, receivedWhole))) {
      exact_sum::Add(hot.bytesReceived, cold_[slot].bytesReceived, received);
    }
    const int32_t sendSeconds = Seconds(record + kSendSecondsOffset);
    const int32_t receiveSeconds = Seconds(record + kReceiveSecondsOffset);
    hot.sendSeconds += sendSeconds;
    hot.receiveSeconds += receiveSeconds;
    if (passes) {
      daySent.Add(sent, sentIsWhole, sentWhole);
      dayReceived.Add(received, receivedIsWhole, receivedWhole);
    }
    if constexpr (kLinks == LinkWork::kSeen) {
      if (IsNonZero(sentBits) || IsNonZero(receivedBits)) lastSeen_[slot] = dateSeen_;
    }
    if constexpr (kLinks == LinkWork::kFigures) {
      const LinkFigures& day = figures[i];
      links_[slot].Add(day);
      // A session that ended OK marks the day even without bytes; failed sessions and unanswered
      // calls alone do not.
      if (IsNonZero(sentBits) || IsNonZero(receivedBits) || day.sessionsInOk != 0 ||
          day.sessionsOutOk != 0) {
        lastSeen_[slot] = dateSeen_;
      }
      if (passes) dayLinks_.Add(day);
    }
    if constexpr (kRows) {
      // A day's records of one system are one row; they follow each other,
      // as the day is stored in address order.
      if (!rowOpen_ || key != rowKey_) {
        // Closes the previous system's row, if one is open. A row stays open past the end of a
        // run, so a system whose records are split between two runs still gets one row.
        EmitRow();
        rowOpen_ = true;
        rowKey_ = key;
        // The number and not the slot, which a Reorder may change while the row is open.
        rowSystem_ = cold_[slot].number;
        rowPasses_ = passes;
      }
      rowSent_.Add(sent, sentIsWhole, sentWhole);
      rowReceived_.Add(received, receivedIsWhole, receivedWhole);
      rowSendSeconds_ += sendSeconds;
      rowReceiveSeconds_ += receiveSeconds;
      if constexpr (kLinks != LinkWork::kNone) rowHasLinks_ = true;
      if constexpr (kLinks == LinkWork::kFigures) rowLinks_.Add(figures[i]);
    }
  }
  daySent_ = daySent;
  dayReceived_ = dayReceived;
  dayPasses_ = dayPasses_ || anyPasses;
  // Bit 47 is the sign, the highest of the 48 bits; or-ing all counts together needs one test per
  // run. Systems that do not pass count too, as TryAppend checks them as well.
  if ((signBits >> 47 & 1) != 0) anySignBit_ = true;
}

void RangeMerge::KeepLinks() {
  if (readsLinks_) return;
  readsLinks_ = true;
  lastSeen_.resize(hot_.size());
}

void RangeMerge::KeepLinkSums() {
  if (sumsLinks_) return;
  sumsLinks_ = true;
  links_.resize(hot_.size());
}

uint64_t RangeMerge::Hash(uint64_t key) {
  // Fibonacci hashing: the top bits of the product spread nearby addresses.
  return key * 0x9E3779B97F4A7C15u;
}

// Tries bucket after bucket until the key or an empty one turns up, the mask wrapping from the
// last to the first. The search ends because AddSystem keeps the table at most half full.
inline uint32_t RangeMerge::SlotOf(uint64_t key) {
  const size_t mask = buckets_.size() - 1;
  for (size_t bucket = static_cast<size_t>(Hash(key) >> hashShift_);;
       bucket = (bucket + 1) & mask) {
    const uint32_t entry = buckets_[bucket];
    if (entry == 0) return AddSystem(bucket, key);
    if ((hot_[entry - 1].keyAndPasses & ~kPassesBit) == key) return entry - 1;
  }
}

uint32_t RangeMerge::AddSystem(size_t bucket, uint64_t key) {
  const bool passes = PassesAddressFilters(AddressOfKey(key), filters_);
  hot_.push_back({key | (passes ? kPassesBit : 0)});
  cold_.push_back({static_cast<uint32_t>(cold_.size()), Real6(), Real6()});
  if (readsLinks_) lastSeen_.push_back(0);
  if (sumsLinks_) links_.emplace_back();
  const auto slot = static_cast<uint32_t>(hot_.size() - 1);
  buckets_[bucket] = slot + 1;
  // With 1024 buckets 512 systems fit; the 513th makes Reorder double the table and move slots, so
  // the new system must be looked up again.
  if (hot_.size() * 2 <= buckets_.size()) return slot;
  Reorder();
  return FindSlot(key);
}

uint32_t RangeMerge::FindSlot(uint64_t key) const {
  const size_t mask = buckets_.size() - 1;
  for (size_t bucket = static_cast<size_t>(Hash(key) >> hashShift_);;
       bucket = (bucket + 1) & mask) {
    const uint32_t entry = buckets_[bucket];
    if (entry == 0) return kNoSlot;
    if ((hot_[entry - 1].keyAndPasses & ~kPassesBit) == key) return entry - 1;
  }
}

// Works in two passes: the first only compares, so that a refusal leaves this merge as it was; the
// second adds. Days and rows are not taken over, as the later merge handed them to its own
// targets.
bool RangeMerge::TryAppend(const RangeMerge& later) {
  const auto appendable = [&later](int64_t earlier, int64_t added) {
    return !later.anySignBit_ && earlier != exact_sum::kNotWhole && added != exact_sum::kNotWhole &&
           earlier + added < exact_sum::kLimit;
  };
  for (size_t j = 0; j < later.hot_.size(); ++j) {
    const uint32_t slot = FindSlot(later.hot_[j].keyAndPasses & ~kPassesBit);
    if (slot == kNoSlot) continue;  // new here: its sums start from zero either way
    if (!appendable(hot_[slot].bytesSent, later.hot_[j].bytesSent) ||
        !appendable(hot_[slot].bytesReceived, later.hot_[j].bytesReceived)) {
      return false;
    }
  }
  if (later.readsLinks_) KeepLinks();
  if (later.sumsLinks_) KeepLinkSums();
  for (size_t j = 0; j < later.hot_.size(); ++j) {
    const HotSums& added = later.hot_[j];
    const ColdSums& addedCold = later.cold_[j];
    const uint64_t key = added.keyAndPasses & ~kPassesBit;
    // Asked before SlotOf, which would add the system and make it look known.
    const bool known = FindSlot(key) != kNoSlot;
    const uint32_t slot = SlotOf(key);
    HotSums& sums = hot_[slot];
    if (known) {
      // The first pass made sure that both sides are whole numbers, so the cold part needs no
      // change.
      sums.bytesSent += added.bytesSent;
      sums.bytesReceived += added.bytesReceived;
      sums.sendSeconds += added.sendSeconds;
      sums.receiveSeconds += added.receiveSeconds;
    } else {
      // Takes the pass bit along with the key, so both merges must use the same filters; the
      // number stays the one AddSystem gave here.
      sums = added;
      cold_[slot].bytesSent = addedCold.bytesSent;
      cold_[slot].bytesReceived = addedCold.bytesReceived;
    }
    // A 0 is passed over, as it would wipe out the day this merge has seen.
    if (later.readsLinks_ && later.lastSeen_[j] != 0) lastSeen_[slot] = later.lastSeen_[j];
    if (later.sumsLinks_) links_[slot].Add(later.links_[j]);
  }
  anyRecord_ = anyRecord_ || later.anyRecord_;
  anySignBit_ = anySignBit_ || later.anySignBit_;
  return true;
}

void RangeMerge::Reorder() {
  // Keys beside their slots, so that the sort compares what it moves.
  std::vector<std::pair<uint64_t, uint32_t>> order;
  order.reserve(hot_.size());
  for (uint32_t slot = 0; slot < hot_.size(); ++slot) {
    // Without the mask every passing system would sort after all the others.
    order.emplace_back(hot_[slot].keyAndPasses & ~kPassesBit, slot);
  }
  std::sort(order.begin(), order.end());
  std::vector<HotSums> hot;
  std::vector<ColdSums> cold;
  hot.reserve(hot_.size() * 2);
  cold.reserve(hot_.size() * 2);
  for (const auto& [key, slot] : order) {
    hot.push_back(hot_[slot]);
    cold.push_back(cold_[slot]);
  }
  hot_ = std::move(hot);
  cold_ = std::move(cold);
  if (readsLinks_) {
    std::vector<uint32_t> lastSeen;
    lastSeen.reserve(hot_.size() * 2);
    for (const auto& [key, slot] : order) lastSeen.push_back(lastSeen_[slot]);
    lastSeen_ = std::move(lastSeen);
  }
  if (sumsLinks_) {
    std::vector<LinkSums> links;
    links.reserve(hot_.size() * 2);
    for (const auto& [key, slot] : order) links.push_back(links_[slot]);
    links_ = std::move(links);
  }
  ordered_ = hot_.size();
  // Each doubling uses one more bit of the hash: 2048 buckets go with a shift of 53.
  while (hot_.size() * 2 > buckets_.size()) {
    buckets_.resize(buckets_.size() * 2);
    --hashShift_;
  }
  // The old entries name slots from before the sort, so all are cleared and filled anew.
  std::fill(buckets_.begin(), buckets_.end(), 0);
  const size_t mask = buckets_.size() - 1;
  for (size_t slot = 0; slot < hot_.size(); ++slot) {
    // The keys all differ, so the first empty bucket will do, with no comparing.
    size_t bucket = static_cast<size_t>(Hash(hot_[slot].keyAndPasses & ~kPassesBit) >> hashShift_);
    while (buckets_[bucket] != 0) bucket = (bucket + 1) & mask;
    buckets_[bucket] = static_cast<uint32_t>(slot + 1);
  }
}

// Clears the row even when its system does not pass; otherwise its sums would run into the next
// row.
void RangeMerge::EmitRow() {
  if (!rowOpen_) return;
  if (rowPasses_) {
    // The sink gets a pointer to rowLinks_, which is cleared just below, so it must copy figures
    // it wants to keep.
    rows_->Row({date_, AddressOfKey(rowKey_), rowSystem_, rowSent_, rowReceived_, rowSendSeconds_,
                rowReceiveSeconds_, rowHasLinks_ ? &rowLinks_ : nullptr});
  }
  rowOpen_ = false;
  rowLinks_ = LinkFigures();
  rowHasLinks_ = false;
  rowSent_ = ExactByteSum();
  rowReceived_ = ExactByteSum();
  rowSendSeconds_ = 0;
  rowReceiveSeconds_ = 0;
}

// Hands over the day even when no system passes, with dayPasses_ telling so. Reorder is due when,
// say, 7 of 107 systems are new (112 > 107), but not at 6 of 106 (96).
void RangeMerge::EndDay() {
  if (rows_ != nullptr) EmitRow();
  days_({date_, daySent_.Value(), dayReceived_.Value(), dayLinks_, dayPasses_});
  // New systems are few after the first days; ordering them in costs a
  // sort, so it waits until they are a sixteenth of all.
  if ((hot_.size() - ordered_) * 16 > hot_.size()) Reorder();
}

// Systems added since the last Reorder lie out of order, so the passing slots are sorted here,
// leaving the merge itself unchanged.
std::vector<SystemTotals> RangeMerge::PassingSystems(std::vector<SystemLinks>* links) const {
  std::vector<uint32_t> passing;
  for (uint32_t slot = 0; slot < hot_.size(); ++slot) {
    if ((hot_[slot].keyAndPasses & kPassesBit) != 0) passing.push_back(slot);
  }
  std::sort(passing.begin(), passing.end(),
            [&](uint32_t a, uint32_t b) { return hot_[a].keyAndPasses < hot_[b].keyAndPasses; });
  std::vector<SystemTotals> systems;
  systems.reserve(passing.size());
  if (links != nullptr) {
    links->clear();
    links->reserve(passing.size());
  }
  for (const uint32_t slot : passing) {
    if (links != nullptr) {
      // Made for each system, even when no figures are kept, so that both lists match by index.
      SystemLinks& system = links->emplace_back();
      if (sumsLinks_) system.sums = links_[slot];
      if (readsLinks_ && lastSeen_[slot] != 0) {
        system.lastSeen = WalkPositionOfNumber(lastSeen_[slot] - 1);
      }
    }
    const HotSums& hot = hot_[slot];
    const ColdSums& cold = cold_[slot];
    systems.push_back({AddressOfKey(hot.keyAndPasses & ~kPassesBit),
                       exact_sum::Value(hot.bytesSent, cold.bytesSent),
                       exact_sum::Value(hot.bytesReceived, cold.bytesReceived), hot.sendSeconds,
                       hot.receiveSeconds});
  }
  return systems;
}

}  // namespace lumatrak
