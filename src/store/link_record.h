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
inline constexpr uint16_t kLinkFormatVersion = 1;
// Magic, version, record size and 4 reserved bytes, zero.
inline constexpr size_t kLinkHeaderSize = kLinkMagicSize + 2 + 2 + 4;
// The `known` bits, then the 13 counts as 32-bit numbers.
inline constexpr size_t kLinkCounts = 13;
inline constexpr size_t kLinkRecordSize = 1 + kLinkCounts * 4;
static_assert(kLinkHeaderSize == 16);
static_assert(kLinkRecordSize == 53);

// The byte offset of record `number` (from 1).
constexpr uint64_t LinkRecordOffset(int64_t number) {
  return kLinkHeaderSize + static_cast<uint64_t>(number - 1) * kLinkRecordSize;
}

void EncodeLinkHeader(uint8_t* out);
// What is wrong with the first `size` bytes of a file as a header: empty
// when they are one this program writes (the reserved bytes are not looked
// at), else a reason for a message.
std::string CheckLinkHeader(const uint8_t* bytes, size_t size);

void EncodeLinkRecord(const LinkFigures& figures, uint8_t* out);
// The figures of a group the record does not mark known read as zero, and
// bits this version does not know are dropped: a damaged or newer record
// must not put counts into an output that says it has none.
LinkFigures DecodeLinkRecord(const uint8_t* in);

}  // namespace lumatrak
