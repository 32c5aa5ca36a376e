#pragma once

#include <cstdint>
#include <vector>

#include "filters/address_filters.h"
#include "report/range_walk.h"
#include "report/report_model.h"
#include "report/traffic_series.h"
#include "store/exact_byte_sum.h"
#include "store/real6.h"
#include "store/system_list.h"

namespace lumatrak {

// Merges the records of the walked days per system, each system's records
// in the order the walk brings them, so that every sum equals AddReal6
// applied record by record. A record finds its system through a hash table
// rather than a search of the ordered list, and what a record adds to (the
// whole-number byte sums and the seconds) lies in 32 bytes per system, so
// that a hub's systems stay in the processor's cache. The systems are kept
// in address order (renewed when many have come since): a day's records come
// in address order, so the sums are met in the order they lie in memory.
// Memory grows with the systems, not with the records.
class RangeMerge : public StoredDayVisitor {
 public:
  // `series` receives each day's bytes of the systems that pass; `rows`,
  // when given, one row per day and system that passes.
  RangeMerge(const AddressFilters& filters, TrafficSeries& series, DayRowSink* rows);

  void BeginDay(const DateTriple& date) override;
  void Records(const uint8_t* records, size_t count) override;
  void EndDay() override;

  // Whether any record was merged.
  bool anyRecord() const { return anyRecord_; }
  // The merged systems that pass the address lists, in address order.
  std::vector<SystemTotals> PassingSystems() const;

 private:
  // What every record adds to (the whole parts of the exact sums).
  struct alignas(32) HotSums {
    int64_t bytesSent = 0;
    int64_t bytesReceived = 0;
    int64_t sendSeconds = 0;
    int64_t receiveSeconds = 0;
  };
  // The rest of a system.
  struct ColdSums {
    uint64_t key;
    uint32_t number;  // 0, 1, 2... in the order the systems were first met
    Real6 bytesSent;  // the sums once they are no longer whole numbers
    Real6 bytesReceived;
    bool passes;
  };
  struct Bucket {
    uint64_t keyAndPasses;  // the key, with kPassesBit when the system passes
    uint32_t slot;          // index into hot_ and cold_; kEmptyBucket for none
  };

  template <bool kRows>
  void Merge(const uint8_t* records, size_t count);
  // The bucket of the key's system, adding the system when it is new.
  const Bucket& BucketOf(uint64_t key);
  const Bucket& AddSystem(size_t bucket, uint64_t key);
  static uint64_t Hash(uint64_t key);
  // Puts the systems in address order and builds the table anew, with room
  // for the systems to double.
  void Reorder();
  void EmitRow();

  const AddressFilters& filters_;
  TrafficSeries& series_;
  DayRowSink* rows_;
  bool anyRecord_ = false;

  std::vector<HotSums> hot_;  // by slot
  std::vector<ColdSums> cold_;
  size_t ordered_ = 0;  // how many slots from the first lie in address order
  std::vector<Bucket> buckets_;
  int hashShift_;

  // The current day.
  DateTriple date_;
  ExactByteSum daySent_;
  ExactByteSum dayReceived_;

  // The current row: one system's records of the current day.
  bool rowOpen_ = false;
  uint64_t rowKey_ = 0;
  uint32_t rowSystem_ = 0;
  bool rowPasses_ = false;
  ExactByteSum rowSent_;
  ExactByteSum rowReceived_;
  int64_t rowSendSeconds_ = 0;
  int64_t rowReceiveSeconds_ = 0;
};

}  // namespace lumatrak
