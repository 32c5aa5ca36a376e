// Finding and inserting systems must not walk the list: a hub's day holds
// tens of thousands of systems and a long report merges millions of records.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "store/day_record.h"
#include "store/system_list.h"

namespace lumatrak {
namespace {

// Zone, net and node together hold the whole of i, so no two indexes share an address: 20005 gives
// zone 2, net 1, node 1, point 1. The node steps up every 20,000 indexes, once zone and net have
// run through their 4 x 5,000 pairs.
std::vector<NodeAddress> ShuffledAddresses(int count, uint32_t seed) {
  std::vector<NodeAddress> addresses;
  addresses.reserve(count);
  for (int i = 0; i < count; ++i) {
    addresses.push_back({static_cast<uint8_t>(1 + i % 4), static_cast<uint16_t>(i / 4 % 5000),
                         static_cast<uint16_t>(i / 20000), static_cast<uint16_t>(i % 3)});
  }
  // Unshuffled, the addresses would arrive in a regular pattern; the caller's fixed seed keeps the
  // order the same from run to run.
  std::shuffle(addresses.begin(), addresses.end(), std::mt19937(seed));
  return addresses;
}

void BM_InsertDistinctAddresses(benchmark::State& state) {
  const auto addresses = ShuffledAddresses(static_cast<int>(state.range(0)), 1);
  for (auto _ : state) {
    // A fresh list per iteration: in a kept one, later passes would find every address and insert
    // none.
    SystemList list;
    for (const NodeAddress& a : addresses) list.FindOrInsertSystem(a);
    // A duplicate would be found, not inserted, and leave the count short.
    if (list.count() != state.range(0)) state.SkipWithError("addresses are not distinct");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InsertDistinctAddresses)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_MergeStoredRecords(benchmark::State& state) {
  // One million records over 500 systems a day, as a ten-year report of a hub reads them.
  const auto addresses = ShuffledAddresses(5000, 2);
  std::vector<DayRecord> records;
  records.reserve(1000000);
  std::mt19937 random(3);
  // Made before the timed loop, so that only merging is measured. A million draws from 5,000
  // addresses give each about 200 records, so nearly all merges meet a system already listed.
  for (int i = 0; i < 1000000; ++i) {
    DayRecord r;
    r.address = addresses[random() % addresses.size()];
    r.bytesSent = Real6::FromInteger(random() % 100000);
    r.bytesReceived = Real6::FromInteger(random() % 100000);
    r.sendSeconds = static_cast<int32_t>(random() % 600);
    r.receiveSeconds = static_cast<int32_t>(random() % 600);
    records.push_back(r);
  }
  for (auto _ : state) {
    SystemList list;
    for (const DayRecord& r : records) MergeStoredRecord(list, r);
    benchmark::DoNotOptimize(list.count());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(records.size()));
}
BENCHMARK(BM_MergeStoredRecords)->Unit(benchmark::kMillisecond);

void BM_AddReal6(benchmark::State& state) {
  Real6 sum;
  const Real6 step = Real6::FromInteger(12345);
  for (auto _ : state) {
    // Each sum feeds the next addition, so the additions form one dependent chain.
    sum = AddReal6(sum, step);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddReal6);

}  // namespace
}  // namespace lumatrak
