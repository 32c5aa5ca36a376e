/*
 * Fills a statistics store with random days, year by year. Each year's index is loaded first, then
 * every day's list is filled with distinct peers and flushed, and the index is saved after the
 * last day. One engine seeded from the options supplies all draws, so adding or removing a draw
 * changes everything generated after it.
 */
#include "store_generator.h"

#include <random>

#include "store/statistics_store.h"
#include "store/system_list.h"
#include "text/date.h"

namespace lumatrak {
namespace {

// Zone, net and node alone fix n, so different n give different addresses: 4999 becomes zone 2,
// net 166, node 5, point 0.
NodeAddress Peer(int n) {
  return {static_cast<uint8_t>(1 + n % 3), static_cast<uint16_t>(100 + n / 3 % 400),
          static_cast<uint16_t>(n / 1200 + 1), static_cast<uint16_t>(n % 7 == 0 ? 1 : 0)};
}

}  // namespace

int64_t GenerateStore(FileSystem& fs, const StoreGeneratorOptions& options) {
  StatisticsStore store(fs);
  std::mt19937_64 random(options.seed);
  // Most sessions move kilobytes, a few megabytes: a spread over six decades.
  const auto bytes = [&] {
    const uint64_t scale = uint64_t{1} << (random() % 22);
    return static_cast<int64_t>(random() % scale + random() % 1000);
  };
  int64_t records = 0;
  for (int walkYear = options.firstYear; walkYear < options.firstYear + options.years; ++walkYear) {
    // The store's files carry two-digit years: the years after 99 are 00 on.
    const int year = walkYear % 100;
    store.LoadYearIndex(year);
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= options.daysPerMonth; ++day) {
        SystemList list;
        // A peer drawn again only has its totals overwritten and the count stays, so `peers` must
        // be at least `systemsPerDay` or this loop never ends.
        while (list.count() < options.systemsPerDay) {
          SystemTotals& s =
              list.FindOrInsertSystem(Peer(static_cast<int>(random() % options.peers)));
          s.bytesSent = Real6::FromInteger(bytes());
          s.bytesReceived = Real6::FromInteger(bytes());
          s.sendSeconds = static_cast<int64_t>(random() % 3600);
          s.receiveSeconds = static_cast<int64_t>(random() % 3600);
        }
        records += list.count();
        store.FlushDay(list, {static_cast<uint16_t>(month), static_cast<uint16_t>(day),
                              static_cast<uint16_t>(year)});
      }
    }
    store.SaveYearIndex(year);
  }
  return records;
}

}  // namespace lumatrak
