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

constexpr size_t kVersionOffset = kLinkMagicSize;
constexpr size_t kRecordSizeOffset = kVersionOffset + 2;
constexpr size_t kReservedOffset = kRecordSizeOffset + 2;

}  // namespace

void EncodeLinkHeader(uint8_t* out) {
  std::memcpy(out, kLinkMagic, kLinkMagicSize);
  EncodeFixed16(out + kVersionOffset, kLinkFormatVersion);
  EncodeFixed16(out + kRecordSizeOffset, kLinkRecordSize);
  EncodeFixed32(out + kReservedOffset, 0);
}

std::string CheckLinkHeader(const uint8_t* bytes, size_t size) {
  if (size < kLinkHeaderSize) {
    return "the file ends inside its " + std::to_string(kLinkHeaderSize) + "-byte header (" +
           std::to_string(size) + " bytes)";
  }
  if (std::memcmp(bytes, kLinkMagic, kLinkMagicSize) != 0) {
    return "the file does not start with " + std::string(kLinkMagic);
  }
  const uint16_t version = DecodeFixed16(bytes + kVersionOffset);
  if (version != kLinkFormatVersion) {
    return "format version " + std::to_string(version) + " is not " +
           std::to_string(kLinkFormatVersion);
  }
  const uint16_t recordSize = DecodeFixed16(bytes + kRecordSizeOffset);
  if (recordSize != kLinkRecordSize) {
    return "record size " + std::to_string(recordSize) + " is not " +
           std::to_string(kLinkRecordSize);
  }
  return {};
}

void EncodeLinkRecord(const LinkFigures& figures, uint8_t* out) {
  out[0] = figures.known;
  EncodeCounts(figures, out + 1, std::make_index_sequence<kLinkCounts>());
}

LinkFigures DecodeLinkRecord(const uint8_t* in) {
  LinkFigures figures;
  figures.known = in[0] & LinkFigures::kAll;
  for (size_t i = 0; i < kLinkCounts; ++i) {
    if (figures.Knows(kCountFields[i].group)) {
      figures.*kCountFields[i].field = DecodeFixed32(in + 1 + 4 * i);
    }
  }
  return figures;
}

}  // namespace lumatrak
