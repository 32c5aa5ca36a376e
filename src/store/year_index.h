#pragma once

#include <array>
#include <cstdint>

#include "store/format.h"

namespace lumatrak {

// Where a stored day's records lie in the year's day data file, counted from
// 1; (0, 0) is a day not stored.
struct IndexEntry {
  int32_t first = 0;
  int32_t last = 0;
  friend bool operator==(const IndexEntry&, const IndexEntry&) = default;
};

// The 12 x 31 table of one year, also for days no calendar has (2/30).
class YearIndex {
 public:
  static bool InRange(int month, int day) {
    return month >= 1 && month <= kMonths && day >= 1 && day <= kDaysPerMonth;
  }

  // The entry of a month 1-12 and day 1-31; throws std::out_of_range otherwise.
  IndexEntry& At(int month, int day);
  const IndexEntry& At(int month, int day) const;

  void Clear() { entries_ = {}; }

  // The highest record number any entry names; 0 when none does.
  int32_t LargestLast() const;

  // The 2976 stored bytes: (first, last) signed 32-bit little-endian pairs.
  void Encode(uint8_t* out) const;
  static YearIndex Decode(const uint8_t* in);

  friend bool operator==(const YearIndex&, const YearIndex&) = default;

 private:
  std::array<IndexEntry, kIndexEntries> entries_{};
};

}  // namespace lumatrak
