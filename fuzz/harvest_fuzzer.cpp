// The harvest of arbitrary log bytes, on the in-memory file system. Beyond
// not crashing: every index is whole and names only records that exist, a
// second harvest of the same log changes nothing, and a report over every
// year reads what was stored.
#include <cstdint>
#include <string>

#include "filters/address_filters.h"
#include "harvest/harvest_log.h"
#include "platform/console.h"
#include "platform/memory_file_system.h"
#include "report/run_report.h"
#include "settings/settings.h"
#include "store/format.h"
#include "store/statistics_store.h"
#include "store/year_file_name.h"

using namespace lumatrak;

namespace {

void CheckIndexes(MemoryFileSystem& fs) {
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
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFileSystem fs;
  fs.WriteFile("MQ.LOG", std::string(reinterpret_cast<const char*>(data), size));
  RecordingConsole console;
  FixedClock clock({2026, 12, 16});
  Platform platform{fs, console, clock};
  Settings settings;
  HarvestLog(platform, settings);
  CheckIndexes(fs);

  MemoryFileSystem again;
  for (const std::string& name : fs.Names()) again.WriteFile(name, fs.Read(name));
  Platform second{again, console, clock};
  HarvestLog(second, settings);
  for (const std::string& name : fs.Names()) {
    if (again.Read(name) != fs.Read(name)) __builtin_trap();
  }
  if (again.Names() != fs.Names()) __builtin_trap();

  settings.reportFile = "";
  settings.screen = "NO";
  settings.startDate = {1, 1, 91};
  settings.endDate = {12, 31, 90};
  RunReport(platform, settings, AddressFilters{});
  return 0;
}
