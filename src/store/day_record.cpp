/*
 * Converts a system's daily totals to and from their fixed 27-byte stored form, and adds a decoded
 * record back into a list of systems. Encode and Decode take their positions from the same offsets
 * in format.h, so a change to one must be matched in the other.
 */
#include "store/day_record.h"

#include "store/coding.h"
#include "store/format.h"

namespace lumatrak {

DayRecord DayRecord::FromTotals(const SystemTotals& totals) {
  // The values follow the order in which DayRecord declares its fields; reordering those would
  // silently exchange sent and received.
  return {totals.address, totals.bytesSent, totals.bytesReceived,
          static_cast<int32_t>(totals.sendSeconds), static_cast<int32_t>(totals.receiveSeconds)};
}

void DayRecord::Encode(uint8_t* out) const {
  // The caller provides room for kDayRecordSize bytes; no length is checked.
  out[kZoneOffset] = address.zone;
  EncodeFixed16(out + kNetOffset, address.net);
  EncodeFixed16(out + kNodeOffset, address.node);
  EncodeFixed16(out + kPointOffset, address.point);
  bytesSent.ToBytes(out + kBytesSentOffset);
  bytesReceived.ToBytes(out + kBytesReceivedOffset);
  EncodeFixed32(out + kSendSecondsOffset, static_cast<uint32_t>(sendSeconds));
  EncodeFixed32(out + kReceiveSecondsOffset, static_cast<uint32_t>(receiveSeconds));
}

DayRecord DayRecord::Decode(const uint8_t* in) {
  DayRecord record;
  record.address.zone = in[kZoneOffset];
  record.address.net = DecodeFixed16(in + kNetOffset);
  record.address.node = DecodeFixed16(in + kNodeOffset);
  record.address.point = DecodeFixed16(in + kPointOffset);
  record.bytesSent = Real6::FromBytes(in + kBytesSentOffset);
  record.bytesReceived = Real6::FromBytes(in + kBytesReceivedOffset);
  // Reverses the cast in Encode, so a negative count survives: -1 is stored as four FF bytes and
  // read as -1.
  record.sendSeconds = static_cast<int32_t>(DecodeFixed32(in + kSendSecondsOffset));
  record.receiveSeconds = static_cast<int32_t>(DecodeFixed32(in + kReceiveSecondsOffset));
  return record;
}

void MergeStoredRecord(SystemList& list, const DayRecord& record) {
  SystemTotals& totals = list.FindOrInsertSystem(record.address);
  totals.bytesSent = AddReal6(totals.bytesSent, record.bytesSent);
  totals.bytesReceived = AddReal6(totals.bytesReceived, record.bytesReceived);
  totals.sendSeconds += record.sendSeconds;
  totals.receiveSeconds += record.receiveSeconds;
}

}  // namespace lumatrak
