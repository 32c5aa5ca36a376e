#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "store/link_figures.h"

namespace lumatrak {

// The link figures file of a year (LMTRKyy.LNK): a header, then one record
// per day data record, in the same order, so the index numbers both.
inline constexpr char kLinkMagic[] = "LMTRKLNK";  // the first 8 bytes, no terminator
inline constexpr size_t kLinkMagicSize = 8;
// Version 1 records carry every count; version 2 only those of the groups
// its header names, so a log that tells few figures stores few bytes.
inline constexpr uint16_t kLinkFormatVersion = 1;
inline constexpr uint16_t kLinkNarrowFormatVersion = 2;
// Magic, version, record size and 4 more bytes: zero in version 1, the
// groups carried (then 3 zero bytes) in version 2.
inline constexpr size_t kLinkHeaderSize = kLinkMagicSize + 2 + 2 + 4;
// The `known` bits, then the 13 counts as 32-bit numbers.
inline constexpr size_t kLinkCounts = 13;
inline constexpr size_t kLinkRecordSize = 1 + kLinkCounts * 4;
static_assert(kLinkHeaderSize == 16);
static_assert(kLinkRecordSize == 53);

// Which groups of counts a file's records carry, and so their size.
class LinkLayout {
 public:
  LinkLayout() = default;  // every group: version 1
  explicit LinkLayout(uint8_t groups);

  uint8_t groups() const { return groups_; }
  size_t recordSize() const { return recordSize_; }
  bool Carries(uint8_t known) const { return (known & ~groups_) == 0; }
  // The byte offset of record `number` (from 1).
  uint64_t RecordOffset(int64_t number) const {
    return kLinkHeaderSize + static_cast<uint64_t>(number - 1) * recordSize_;
  }

  friend bool operator==(const LinkLayout&, const LinkLayout&) = default;

 private:
  uint8_t groups_ = LinkFigures::kAll;
  size_t recordSize_ = kLinkRecordSize;
};

// Version 1 for every group, else version 2.
void EncodeLinkHeader(uint8_t* out, const LinkLayout& layout = LinkLayout());
// What is wrong with the first `size` bytes of a file as a header: empty
// when they are one this program writes (the reserved bytes of version 1
// are not looked at), else a reason for a message. The records' layout goes
// to `layout` when it reads.
std::string CheckLinkHeader(const uint8_t* bytes, size_t size, LinkLayout* layout = nullptr);

// The groups `figures` knows must be carried by `layout`.
void EncodeLinkRecord(const LinkFigures& figures, uint8_t* out,
                      const LinkLayout& layout = LinkLayout());
// The figures of a group the record does not mark known read as zero, and
// bits this version does not know, or the layout does not carry, are
// dropped: a damaged or newer record must not put counts into an output
// that says it has none.
LinkFigures DecodeLinkRecord(const uint8_t* in, const LinkLayout& layout = LinkLayout());

}  // namespace lumatrak
