#include "report/range_merge.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "store/coding.h"
#include "store/format.h"

namespace lumatrak {
namespace {

constexpr uint32_t kEmptyBucket = ~uint32_t{0};
// Keys hold 56 bits; the top bit of a bucket's key says whether it passes.
constexpr uint64_t kPassesBit = uint64_t{1} << 63;
constexpr int kInitialBucketBits = 10;

// A stored address as one number that sorts as the address does.
uint64_t AddressKey(const uint8_t* record) {
  return (uint64_t{record[kZoneOffset]} << 48) |
         (uint64_t{DecodeFixed16(record + kNetOffset)} << 32) |
         (uint64_t{DecodeFixed16(record + kNodeOffset)} << 16) |
         DecodeFixed16(record + kPointOffset);
}

NodeAddress AddressOfKey(uint64_t key) {
  return {static_cast<uint8_t>(key >> 48), static_cast<uint16_t>(key >> 32),
          static_cast<uint16_t>(key >> 16), static_cast<uint16_t>(key)};
}

int32_t Seconds(const uint8_t* field) { return static_cast<int32_t>(DecodeFixed32(field)); }

}  // namespace

RangeMerge::RangeMerge(const AddressFilters& filters, DayTarget days, DayRowSink* rows)
    : filters_(filters),
      days_(std::move(days)),
      rows_(rows),
      buckets_(size_t{1} << kInitialBucketBits, Bucket{0, kEmptyBucket}),
      hashShift_(64 - kInitialBucketBits) {}

void RangeMerge::BeginDay(const DateTriple& date) {
  date_ = date;
  daySent_ = ExactByteSum();
  dayReceived_ = ExactByteSum();
  rowOpen_ = false;
}

void RangeMerge::Records(const uint8_t* records, size_t count) {
  if (count == 0) return;
  anyRecord_ = true;
  if (rows_ != nullptr) {
    Merge<true>(records, count);
  } else {
    Merge<false>(records, count);
  }
}

template <bool kRows>
void RangeMerge::Merge(const uint8_t* records, size_t count) {
  // The day's sums in locals for the loop: as members, every store into a
  // system's sums could change them, so each would be reloaded per record.
  ExactByteSum daySent = daySent_;
  ExactByteSum dayReceived = dayReceived_;
  uint8_t signBits = 0;
  const uint8_t* record = records;
  for (size_t i = 0; i < count; ++i, record += kDayRecordSize) {
    const uint64_t key = AddressKey(record);
    const Bucket& bucket = BucketOf(key);
    const uint32_t slot = bucket.slot;
    const bool passes = (bucket.keyAndPasses & kPassesBit) != 0;
    HotSums& hot = hot_[slot];
    const uint8_t* sent = record + kBytesSentOffset;
    const uint8_t* received = record + kBytesReceivedOffset;
    signBits |= sent[5] | received[5];
    int64_t sentWhole;
    int64_t receivedWhole;
    const bool sentIsWhole = exact_sum::SmallWholeNumber(sent, &sentWhole);
    const bool receivedIsWhole = exact_sum::SmallWholeNumber(received, &receivedWhole);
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
    if constexpr (kRows) {
      // A day's records of one system are one row; they follow each other,
      // as the day is stored in address order.
      if (!rowOpen_ || key != rowKey_) {
        EmitRow();
        rowOpen_ = true;
        rowKey_ = key;
        rowSystem_ = cold_[slot].number;
        rowPasses_ = passes;
      }
      rowSent_.Add(sent, sentIsWhole, sentWhole);
      rowReceived_.Add(received, receivedIsWhole, receivedWhole);
      rowSendSeconds_ += sendSeconds;
      rowReceiveSeconds_ += receiveSeconds;
    }
  }
  daySent_ = daySent;
  dayReceived_ = dayReceived;
  if ((signBits & 0x80) != 0) anySignBit_ = true;
}

uint64_t RangeMerge::Hash(uint64_t key) {
  // Fibonacci hashing: the top bits of the product spread nearby addresses.
  return key * 0x9E3779B97F4A7C15u;
}

const RangeMerge::Bucket& RangeMerge::BucketOf(uint64_t key) {
  const size_t mask = buckets_.size() - 1;
  for (size_t bucket = static_cast<size_t>(Hash(key) >> hashShift_);;
       bucket = (bucket + 1) & mask) {
    const Bucket& b = buckets_[bucket];
    if ((b.keyAndPasses & ~kPassesBit) == key && b.slot != kEmptyBucket) return b;
    if (b.slot == kEmptyBucket) return AddSystem(bucket, key);
  }
}

const RangeMerge::Bucket& RangeMerge::AddSystem(size_t bucket, uint64_t key) {
  const bool passes = PassesAddressFilters(AddressOfKey(key), filters_);
  hot_.push_back({});
  cold_.push_back({key, static_cast<uint32_t>(cold_.size()), Real6(), Real6(), passes});
  buckets_[bucket] = {key | (passes ? kPassesBit : 0), static_cast<uint32_t>(hot_.size() - 1)};
  if (hot_.size() * 2 <= buckets_.size()) return buckets_[bucket];
  Reorder();
  return BucketOf(key);
}

uint32_t RangeMerge::FindSlot(uint64_t key) const {
  const size_t mask = buckets_.size() - 1;
  for (size_t bucket = static_cast<size_t>(Hash(key) >> hashShift_);;
       bucket = (bucket + 1) & mask) {
    const Bucket& b = buckets_[bucket];
    if (b.slot == kEmptyBucket || (b.keyAndPasses & ~kPassesBit) == key) return b.slot;
  }
}

bool RangeMerge::TryAppend(const RangeMerge& later) {
  const auto appendable = [&later](int64_t earlier, int64_t added) {
    return !later.anySignBit_ && earlier != exact_sum::kNotWhole && added != exact_sum::kNotWhole &&
           earlier + added < exact_sum::kLimit;
  };
  for (size_t j = 0; j < later.cold_.size(); ++j) {
    const uint32_t slot = FindSlot(later.cold_[j].key);
    if (slot == kEmptyBucket) continue;  // new here: its sums start from zero either way
    if (!appendable(hot_[slot].bytesSent, later.hot_[j].bytesSent) ||
        !appendable(hot_[slot].bytesReceived, later.hot_[j].bytesReceived)) {
      return false;
    }
  }
  for (size_t j = 0; j < later.cold_.size(); ++j) {
    const HotSums& added = later.hot_[j];
    const ColdSums& addedCold = later.cold_[j];
    const bool known = FindSlot(addedCold.key) != kEmptyBucket;
    const uint32_t slot = BucketOf(addedCold.key).slot;
    HotSums& sums = hot_[slot];
    if (known) {
      sums.bytesSent += added.bytesSent;
      sums.bytesReceived += added.bytesReceived;
      sums.sendSeconds += added.sendSeconds;
      sums.receiveSeconds += added.receiveSeconds;
    } else {
      sums = added;
      cold_[slot].bytesSent = addedCold.bytesSent;
      cold_[slot].bytesReceived = addedCold.bytesReceived;
    }
  }
  anyRecord_ = anyRecord_ || later.anyRecord_;
  anySignBit_ = anySignBit_ || later.anySignBit_;
  return true;
}

void RangeMerge::Reorder() {
  std::vector<uint32_t> order(hot_.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return cold_[a].key < cold_[b].key; });
  std::vector<HotSums> hot;
  std::vector<ColdSums> cold;
  hot.reserve(hot_.size() * 2);
  cold.reserve(hot_.size() * 2);
  for (const uint32_t slot : order) {
    hot.push_back(hot_[slot]);
    cold.push_back(cold_[slot]);
  }
  hot_ = std::move(hot);
  cold_ = std::move(cold);
  ordered_ = hot_.size();
  while (hot_.size() * 2 > buckets_.size()) {
    buckets_.resize(buckets_.size() * 2);
    --hashShift_;
  }
  std::fill(buckets_.begin(), buckets_.end(), Bucket{0, kEmptyBucket});
  const size_t mask = buckets_.size() - 1;
  for (size_t slot = 0; slot < cold_.size(); ++slot) {
    const uint64_t key = cold_[slot].key;
    size_t bucket = static_cast<size_t>(Hash(key) >> hashShift_);
    while (buckets_[bucket].slot != kEmptyBucket) bucket = (bucket + 1) & mask;
    buckets_[bucket] = {key | (cold_[slot].passes ? kPassesBit : 0), static_cast<uint32_t>(slot)};
  }
}

void RangeMerge::EmitRow() {
  if (!rowOpen_) return;
  if (rowPasses_) {
    rows_->Row({date_, AddressOfKey(rowKey_), rowSystem_, rowSent_, rowReceived_, rowSendSeconds_,
                rowReceiveSeconds_});
  }
  rowOpen_ = false;
  rowSent_ = ExactByteSum();
  rowReceived_ = ExactByteSum();
  rowSendSeconds_ = 0;
  rowReceiveSeconds_ = 0;
}

void RangeMerge::EndDay() {
  if (rows_ != nullptr) EmitRow();
  days_({date_, daySent_.Value(), dayReceived_.Value()});
  // New systems are few after the first days; ordering them in costs a
  // sort, so it waits until they are a sixteenth of all.
  if ((hot_.size() - ordered_) * 16 > hot_.size()) Reorder();
}

std::vector<SystemTotals> RangeMerge::PassingSystems() const {
  std::vector<uint32_t> passing;
  for (uint32_t slot = 0; slot < cold_.size(); ++slot) {
    if (cold_[slot].passes) passing.push_back(slot);
  }
  std::sort(passing.begin(), passing.end(),
            [&](uint32_t a, uint32_t b) { return cold_[a].key < cold_[b].key; });
  std::vector<SystemTotals> systems;
  systems.reserve(passing.size());
  for (const uint32_t slot : passing) {
    const HotSums& hot = hot_[slot];
    const ColdSums& cold = cold_[slot];
    systems.push_back({AddressOfKey(cold.key), exact_sum::Value(hot.bytesSent, cold.bytesSent),
                       exact_sum::Value(hot.bytesReceived, cold.bytesReceived), hot.sendSeconds,
                       hot.receiveSeconds});
  }
  return systems;
}

}  // namespace lumatrak
