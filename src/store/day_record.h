#pragma once

#include <cstdint>

#include "store/system_list.h"

namespace lumatrak {

// One system's totals for one stored day: 27 bytes on disk.
struct DayRecord {
  NodeAddress address;
  Real6 bytesSent;
  Real6 bytesReceived;
  int32_t sendSeconds = 0;
  int32_t receiveSeconds = 0;

  // The harvest keeps a day's second counts within 32 bits.
  static DayRecord FromTotals(const SystemTotals& totals);

  void Encode(uint8_t* out) const;
  static DayRecord Decode(const uint8_t* in);
};

// Adds a stored record into the list: the element of its address (inserted
// at zero when new, and made current) grows by the record's four totals.
void MergeStoredRecord(SystemList& list, const DayRecord& record);

}  // namespace lumatrak
