/*
 * Holds one year's table in memory and converts it to and from its stored bytes. Encode and Decode
 * walk the entries in array order, so that order is also the file's.
 */
#include "store/year_index.h"

#include <stdexcept>

#include "store/coding.h"

namespace lumatrak {

IndexEntry& YearIndex::At(int month, int day) {
  if (!InRange(month, day)) throw std::out_of_range("no index entry for this month and day");
  // A byte offset in the stored table, divided by the entry size, gives the array slot.
  return entries_[IndexEntryOffset(month, day) / kIndexEntrySize];
}

const IndexEntry& YearIndex::At(int month, int day) const {
  // The cast only shares the range check; the other overload modifies nothing.
  return const_cast<YearIndex*>(this)->At(month, day);
}

int32_t YearIndex::LargestLast() const {
  int32_t largest = 0;
  for (const IndexEntry& entry : entries_) {
    // An entry with first 0 counts as not stored, whatever its last says.
    if (entry.first != 0 && entry.last > largest) largest = entry.last;
  }
  return largest;
}

void YearIndex::Encode(uint8_t* out) const {
  for (const IndexEntry& entry : entries_) {
    EncodeFixed32(out, static_cast<uint32_t>(entry.first));
    EncodeFixed32(out + 4, static_cast<uint32_t>(entry.last));
    out += kIndexEntrySize;
  }
}

YearIndex YearIndex::Decode(const uint8_t* in) {
  YearIndex index;
  for (IndexEntry& entry : index.entries_) {
    entry.first = static_cast<int32_t>(DecodeFixed32(in));
    entry.last = static_cast<int32_t>(DecodeFixed32(in + 4));
    in += kIndexEntrySize;
  }
  return index;
}

}  // namespace lumatrak
