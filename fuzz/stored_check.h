#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "platform/memory_file_system.h"
#include "store/day_record.h"
#include "store/format.h"
#include "store/node_address.h"
#include "store/statistics_store.h"
#include "store/year_file_name.h"

namespace lumatrak::fuzzing {

// What the stored days hold, read straight from the files.
struct Stored {
  std::set<NodeAddress> systems;
  __int128 seconds = 0;
};

// Stops the fuzzer (a trap) unless every index file is whole and names only
// records its data file holds; returns what those records hold.
inline Stored CheckIndexes(MemoryFileSystem& fs) {
  Stored stored;
  for (int year = 0; year < 100; ++year) {
    const std::string* index = fs.Find(YearFileName(year, kIndexExtension));
    if (index == nullptr) continue;
    if (index->size() != kYearIndexSize) __builtin_trap();
    const std::string* data = fs.Find(YearFileName(year, kHarvestDataExtension));
    const int64_t records = data ? static_cast<int64_t>(data->size() / kDayRecordSize) : 0;
    StatisticsStore store(fs);
    store.LoadYearIndex(year);
    for (int month = 1; month <= kMonths; ++month) {
      for (int day = 1; day <= kDaysPerMonth; ++day) {
        const IndexEntry entry = store.index().At(month, day);
        if (entry == IndexEntry{}) continue;
        if (entry.first < 1 || entry.first > entry.last || entry.last > records) __builtin_trap();
        for (int32_t k = entry.first; k <= entry.last; ++k) {
          const DayRecord record = DayRecord::Decode(
              reinterpret_cast<const uint8_t*>(data->data()) + (k - 1) * kDayRecordSize);
          stored.systems.insert(record.address);
          stored.seconds += record.sendSeconds;
          stored.seconds += record.receiveSeconds;
        }
      }
    }
  }
  return stored;
}

}  // namespace lumatrak::fuzzing
