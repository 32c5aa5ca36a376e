#pragma once

#include <cstddef>

namespace lumatrak {

// Sizes and offsets of the statistics files, built from their parts.

inline constexpr size_t kReal6Size = 6;

// Year index: one (first, last) pair of signed 32-bit record numbers for
// every month 1-12 and day 1-31, months outermost.
inline constexpr int kMonths = 12;
inline constexpr int kDaysPerMonth = 31;
inline constexpr size_t kIndexEntrySize = 4 + 4;
inline constexpr size_t kIndexEntries = kMonths * kDaysPerMonth;
inline constexpr size_t kYearIndexSize = kIndexEntries * kIndexEntrySize;
static_assert(kYearIndexSize == 2976);

// Day record: the address, the two byte totals and the two second counts.
inline constexpr size_t kZoneOffset = 0;
inline constexpr size_t kNetOffset = kZoneOffset + 1;
inline constexpr size_t kNodeOffset = kNetOffset + 2;
inline constexpr size_t kPointOffset = kNodeOffset + 2;
inline constexpr size_t kBytesSentOffset = kPointOffset + 2;
inline constexpr size_t kBytesReceivedOffset = kBytesSentOffset + kReal6Size;
inline constexpr size_t kSendSecondsOffset = kBytesReceivedOffset + kReal6Size;
inline constexpr size_t kReceiveSecondsOffset = kSendSecondsOffset + 4;
inline constexpr size_t kDayRecordSize = kReceiveSecondsOffset + 4;
static_assert(kDayRecordSize == 27);

// The offset of the index entry of a month and day.
constexpr size_t IndexEntryOffset(int month, int day) {
  return static_cast<size_t>((month - 1) * kDaysPerMonth + (day - 1)) * kIndexEntrySize;
}
static_assert(IndexEntryOffset(2, 1) == 248);
static_assert(IndexEntryOffset(12, 31) == 2968);

}  // namespace lumatrak
