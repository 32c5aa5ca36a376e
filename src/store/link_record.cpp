/*
 * Turns LinkFigures into the header and record bytes of a link figures file and back. A
 * LinkLayout, built from a set of groups, decides which counts a record carries and how long it
 * is; the header stores that set, and CheckLinkHeader rebuilds the layout from it for the record
 * functions. Encoding and decoding both walk kCountFields, so its order is the byte order on disk.
 * The record functions take no buffer size: the caller provides recordSize() bytes.
 */
#include "store/link_record.h"

#include <array>
#include <cstring>
#include <utility>

#include "store/coding.h"

namespace lumatrak {
namespace {

// The counts in the order they are stored, with the group each belongs to.
struct CountField {
  uint32_t LinkFigures::*field;
  uint8_t group;
};

// Moving a row would make existing files decode into the wrong fields. A row too few still
// compiles and leaves a null field pointer at the end.
constexpr std::array<CountField, kLinkCounts> kCountFields = {{
    {&LinkFigures::contacts, LinkFigures::kContacts},
    {&LinkFigures::sessionsInOk, LinkFigures::kSessions},
    {&LinkFigures::sessionsInFailed, LinkFigures::kSessions},
    {&LinkFigures::sessionsOutOk, LinkFigures::kSessions},
    {&LinkFigures::sessionsOutFailed, LinkFigures::kSessions},
    {&LinkFigures::callsUnanswered, LinkFigures::kSessions},
    {&LinkFigures::filesSent, LinkFigures::kFiles},
    {&LinkFigures::filesReceived, LinkFigures::kFiles},
    {&LinkFigures::secondsOnline, LinkFigures::kOnline},
    {&LinkFigures::failedRefused, LinkFigures::kSessions},
    {&LinkFigures::failedTimedOut, LinkFigures::kSessions},
    {&LinkFigures::failedPassword, LinkFigures::kSessions},
    {&LinkFigures::failedOther, LinkFigures::kSessions},
}};

// Unrolled, each field pointer a constant: a loop over the table read
// every pointer at run time, for every record of every day stored.
template <size_t... I>
void EncodeCounts(const LinkFigures& figures, uint8_t* out, std::index_sequence<I...>) {
  (EncodeFixed32(out + 4 * I, figures.*(kCountFields[I].field)), ...);
}

// Only the counts of the carried groups, in the same order.
template <size_t... I>
void EncodeCarriedCounts(const LinkFigures& figures, uint8_t groups, uint8_t* out,
                         std::index_sequence<I...>) {
  // `out` is captured by reference so that each stored count moves it on for the next one. The
  // comma fold below runs left to right, which packs the carried counts in table order without
  // gaps.
  const auto put = [groups, &out](uint32_t value, uint8_t group) {
    if ((groups & group) == 0) return;
    EncodeFixed32(out, value);
    out += 4;
  };
  (put(figures.*(kCountFields[I].field), kCountFields[I].group), ...);
}

constexpr size_t kVersionOffset = kLinkMagicSize;
constexpr size_t kRecordSizeOffset = kVersionOffset + 2;
constexpr size_t kGroupsOffset = kRecordSizeOffset + 2;

}  // namespace

// Starts at 1 for the `known` byte. A layout of kFiles alone has two counts, so its records take 1
// + 2 * 4 = 9 bytes.
LinkLayout::LinkLayout(uint8_t groups) : groups_(groups), recordSize_(1) {
  for (const CountField& count : kCountFields) {
    if ((groups & count.group) != 0) recordSize_ += 4;
  }
}

void EncodeLinkHeader(uint8_t* out, const LinkLayout& layout) {
  const bool narrow = layout.groups() != LinkFigures::kAll;
  std::memcpy(out, kLinkMagic, kLinkMagicSize);
  EncodeFixed16(out + kVersionOffset, narrow ? kLinkNarrowFormatVersion : kLinkFormatVersion);
  EncodeFixed16(out + kRecordSizeOffset, static_cast<uint16_t>(layout.recordSize()));
  EncodeFixed32(out + kGroupsOffset, narrow ? layout.groups() : 0);
}

std::string CheckLinkHeader(const uint8_t* bytes, size_t size, LinkLayout* layout) {
  if (size < kLinkHeaderSize) {
    return "the file ends inside its " + std::to_string(kLinkHeaderSize) + "-byte header (" +
           std::to_string(size) + " bytes)";
  }
  if (std::memcmp(bytes, kLinkMagic, kLinkMagicSize) != 0) {
    return "the file does not start with " + std::string(kLinkMagic);
  }
  const uint16_t version = DecodeFixed16(bytes + kVersionOffset);
  // Starts as the version 1 layout, so a version 1 header needs nothing more than the record size
  // check below.
  LinkLayout read;
  if (version == kLinkNarrowFormatVersion) {
    const uint32_t groups = DecodeFixed32(bytes + kGroupsOffset);
    // Tested on all 32 bits before the cast: groups of 256 would otherwise narrow to 0 and read as
    // a layout without counts.
    if ((groups & ~uint32_t{LinkFigures::kAll}) != 0) {
      return "groups " + std::to_string(groups) + " are not all known groups";
    }
    read = LinkLayout(static_cast<uint8_t>(groups));
  } else if (version != kLinkFormatVersion) {
    return "format version " + std::to_string(version) + " is not " +
           std::to_string(kLinkFormatVersion) + " or " + std::to_string(kLinkNarrowFormatVersion);
  }
  const uint16_t recordSize = DecodeFixed16(bytes + kRecordSizeOffset);
  // Record offsets are multiples of this size, so a header that disagrees with its own groups
  // would put every record after the first in the wrong place.
  if (recordSize != read.recordSize()) {
    return "record size " + std::to_string(recordSize) + " is not " +
           std::to_string(read.recordSize());
  }
  // Set only once every check has passed; on a fault the caller's layout keeps its old value.
  if (layout != nullptr) *layout = read;
  return {};
}

void EncodeLinkRecord(const LinkFigures& figures, uint8_t* out, const LinkLayout& layout) {
  out[0] = figures.known;
  // Both branches give the same bytes for a full layout; this one has no group test for each
  // count.
  if (layout.groups() == LinkFigures::kAll) {
    EncodeCounts(figures, out + 1, std::make_index_sequence<kLinkCounts>());
  } else {
    EncodeCarriedCounts(figures, layout.groups(), out + 1, std::make_index_sequence<kLinkCounts>());
  }
}

LinkFigures DecodeLinkRecord(const uint8_t* in, const LinkLayout& layout) {
  LinkFigures figures;
  figures.known = in[0] & layout.groups();
  const uint8_t* count = in + 1;
  for (const CountField& field : kCountFields) {
    if ((layout.groups() & field.group) == 0) continue;
    if (figures.Knows(field.group)) figures.*field.field = DecodeFixed32(count);
    // Moves on even when the group is carried but not known, because its 4 bytes are in the record
    // all the same. Skipping them would shift every later count.
    count += 4;
  }
  return figures;
}

}  // namespace lumatrak
