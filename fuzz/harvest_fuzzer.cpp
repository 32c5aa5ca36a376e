// The harvest of arbitrary log bytes, on the in-memory file system. Beyond
// not crashing: every index is whole and names only records that exist, a
// second harvest of the same log changes nothing, and a report over every
// year lists each stored system once, with the stored time.
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

#include "filters/address_filters.h"
#include "fuzz/stored_check.h"
#include "harvest/harvest_log.h"
#include "platform/console.h"
#include "platform/memory_file_system.h"
#include "report/format.h"
#include "report/run_report.h"
#include "settings/settings.h"

using namespace lumatrak;

namespace {

size_t CountLines(const std::string& text) {
  size_t lines = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) {
    ++lines;
  }
  return lines;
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
  const fuzzing::Stored stored = fuzzing::CheckIndexes(fs);

  MemoryFileSystem again;
  for (const std::string& name : fs.Names()) again.WriteFile(name, fs.Read(name));
  Platform second{again, console, clock};
  HarvestLog(second, settings);
  for (const std::string& name : fs.Names()) {
    if (again.Read(name) != fs.Read(name)) {
      fprintf(stderr, "DIFF %s %zu %zu\n", name.c_str(), again.Read(name).size(),
              fs.Read(name).size());
      __builtin_trap();
    }
  }
  if (again.Names() != fs.Names()) __builtin_trap();

  // 1/1/0 to 12/31/99: every two-digit year, no century window.
  settings.reportFile = "";
  settings.screen = "NO";
  settings.startDate = {1, 1, 0};
  settings.endDate = {12, 31, 99};
  RunReport(platform, settings, AddressFilters{});
  const std::string& report = fs.standard_output();
  if (stored.systems.empty()) {
    if (!report.empty()) __builtin_trap();
    return 0;
  }
  // Title, header, a line per system, then the six lines of the totals.
  if (CountLines(report) != stored.systems.size() + 8) __builtin_trap();
  const std::string systems =
      "\r\n  Systems Contacted - " + std::to_string(stored.systems.size()) + "\r\n";
  const std::string time = "\r\n  Connect Time      - " + FormatDuration(stored.seconds) + "\r\n";
  if (report.find(systems) == std::string::npos) __builtin_trap();
  if (report.find(time) == std::string::npos) __builtin_trap();
  return 0;
}
