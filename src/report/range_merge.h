#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "filters/address_filters.h"
#include "report/range_walk.h"
#include "report/report_model.h"
#include "store/exact_byte_sum.h"
#include "store/real6.h"
#include "store/system_list.h"

namespace lumatrak {

// Merges the records of the walked days per system, each system's records
// in the order the walk brings them, so that every sum equals AddReal6
// applied record by record. A record finds its system through a small hash
// table rather than a search of the ordered list, and what a record reads
// and adds to (the system's key, the whole-number byte sums and the seconds)
// lies in 40 bytes per system, so that a hub's systems stay in the
// processor's cache. The systems are kept
// in address order (renewed when many have come since): a day's records come
// in address order, so the sums are met in the order they lie in memory.
// Memory grows with the systems, not with the records.
//
// A long range can be merged in two parts at once, each by a merge of its
// own, the later part's merge then appended to the earlier's (TryAppend).
class RangeMerge : public StoredDayVisitor {
 public:
  // A walked day's bytes, of the systems that pass the address lists.
  struct DayTraffic {
    DateTriple date;
    Real6 bytesSent;
    Real6 bytesReceived;
    LinkSums links;  // when the walk reads them
    bool passes;     // whether a record of the day is of a system that passes
  };
  using DayTarget = std::function<void(const DayTraffic&)>;

  // `days` receives each walked day's bytes; `rows`, when given, one row per
  // day and system that passes.
  RangeMerge(const AddressFilters& filters, DayTarget days, DayRowSink* rows);

  void BeginDay(const DateTriple& date) override;
  void Records(const uint8_t* records, const LinkFigures* figures, size_t count) override;
  void EndDay() override;

  // Whether any record was merged.
  bool anyRecord() const { return anyRecord_; }
  // The merged systems that pass the address lists, in address order; their
  // link figures into *links, in the same order, when it is given.
  std::vector<SystemTotals> PassingSystems(std::vector<SystemLinks>* links = nullptr) const;

  // Adds the sums of `later`, a merge of the stored days that follow this
  // merge's, when each sum so made is certainly the one this merge would
  // reach by walking on over those days itself: a system's byte sums are
  // whole numbers on both sides, the later one made of values none of them
  // negative, and the total below 2^40; the sum then only rises on the way,
  // from one whole number below 2^40 in magnitude to another, so AddReal6
  // would have rounded none of the steps. Seconds add as integers. Returns
  // false, changing nothing, when some sum is not so; the caller then walks
  // the later days with this merge. Link figures add as integers, and a
  // system's last day seen is the later merge's when it has one.
  bool TryAppend(const RangeMerge& later);

 private:
  // What every record reads and adds to: the system's key, to tell it from
  // others in the table, and the whole parts of its exact sums, together in
  // 40 bytes, so that finding a system and adding to it touch one place.
  struct HotSums {
    uint64_t keyAndPasses;  // the key, with kPassesBit when the system passes
    int64_t bytesSent = 0;
    int64_t bytesReceived = 0;
    int64_t sendSeconds = 0;
    int64_t receiveSeconds = 0;
  };
  // The rest of a system.
  struct ColdSums {
    uint32_t number;  // 0, 1, 2... in the order the systems were first met
    Real6 bytesSent;  // the sums once they are no longer whole numbers
    Real6 bytesReceived;
  };

  // What a walk that reads link figures does beside the traffic: a run
  // whose figures are all not known (a store from before they were kept)
  // only marks the days the systems were seen.
  enum class LinkWork { kNone, kSeen, kFigures };

  template <bool kRows, LinkWork kLinks>
  void Merge(const uint8_t* records, const LinkFigures* figures, size_t count);
  template <bool kRows>
  void MergeWithLinks(const uint8_t* records, const LinkFigures* figures, size_t count);
  // The slot of the key's system, adding the system when it is new.
  uint32_t SlotOf(uint64_t key);
  uint32_t AddSystem(size_t bucket, uint64_t key);
  // The slot of the key's system; kNoSlot when it has none.
  uint32_t FindSlot(uint64_t key) const;
  static uint64_t Hash(uint64_t key);
  // Puts the systems in address order and builds the table anew, with room
  // for the systems to double.
  void Reorder();
  void EmitRow();
  // Start keeping the systems' days seen, and their link figures' sums,
  // from none for the systems met so far.
  void KeepLinks();
  void KeepLinkSums();

  const AddressFilters& filters_;
  DayTarget days_;
  DayRowSink* rows_;
  bool anyRecord_ = false;
  // Whether a byte count with its sign bit set was met (a negative number or
  // a negative zero): sums may then fall on the way as well as rise.
  bool anySignBit_ = false;

  std::vector<HotSums> hot_;  // by slot
  std::vector<ColdSums> cold_;
  // By slot, beside the sums; kept only by a walk that reads the figures,
  // so the others pay nothing for them. The days seen are walk position
  // numbers plus one (0: not seen), four bytes a system, as every record
  // may touch them; the sums only once a record knows a figure, so a store
  // from before the figures were kept does not carry them along.
  std::vector<uint32_t> lastSeen_;
  std::vector<LinkSums> links_;
  bool readsLinks_ = false;  // whether lastSeen_ is kept
  bool sumsLinks_ = false;   // whether links_ is kept
  size_t ordered_ = 0;       // how many slots from the first lie in address order
  // The hash table: each bucket one more than the slot of its system, 0 for
  // none. Four bytes a bucket keep it small enough for the processor's
  // cache, where each record's look-up lands at random.
  std::vector<uint32_t> buckets_;
  int hashShift_;

  // The current day.
  DateTriple date_;
  uint32_t dateSeen_ = 0;  // the current day as lastSeen_ holds it
  ExactByteSum daySent_;
  ExactByteSum dayReceived_;
  LinkSums dayLinks_;
  bool dayPasses_ = false;

  // The current row: one system's records of the current day.
  bool rowOpen_ = false;
  uint64_t rowKey_ = 0;
  uint32_t rowSystem_ = 0;
  bool rowPasses_ = false;
  ExactByteSum rowSent_;
  ExactByteSum rowReceived_;
  int64_t rowSendSeconds_ = 0;
  int64_t rowReceiveSeconds_ = 0;
  LinkFigures rowLinks_;
  bool rowHasLinks_ = false;
};

}  // namespace lumatrak
