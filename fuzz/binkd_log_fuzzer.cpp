// The harvest of arbitrary bytes as binkd logs: two rotated logs with dates
// of their own, then the same bytes on standard input. Beyond not crashing:
// every index is whole and names only records that exist, and a second
// harvest of the same logs changes nothing.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/stored_check.h"
#include "harvest/binkd/binkd_stamp.h"
#include "harvest/binkd/binkd_transfer.h"
#include "harvest/harvest_log.h"
#include "platform/console.h"
#include "platform/memory_file_system.h"
#include "settings/settings.h"

using namespace lumatrak;

namespace {

// Harvests twice; the second run must change nothing.
void HarvestTwice(MemoryFileSystem& fs, const Settings& settings, Clock& clock) {
  RecordingConsole console;
  Platform platform{fs, console, clock};
  HarvestLog(platform, settings);
  fuzzing::CheckIndexes(fs);
  MemoryFileSystem again;
  for (const std::string& name : fs.Names()) again.WriteFile(name, fs.Read(name));
  again.standard_input() = fs.standard_input();
  for (const char* log : {"binkd", "binkd.1"}) {
    int error = 0;
    if (const auto date = fs.Open(log, OpenMode::kRead, &error)) {
      if (const auto changed = date->ModificationDate()) again.SetModificationDate(log, *changed);
    }
  }
  Platform second{again, console, clock};
  HarvestLog(second, settings);
  if (again.Names() != fs.Names()) __builtin_trap();
  for (const std::string& name : fs.Names()) {
    if (again.Read(name) != fs.Read(name)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> parts = fuzzing::SplitInput(data, size, 2);
  // Dates of the logs' last change from the first bytes, within a century.
  const auto byte = [&](size_t i) { return i < size ? data[i] : 0; };
  const CalendarDate older{1990 + byte(0) % 60, 1 + byte(1) % 12, 1 + byte(2) % 28};
  const CalendarDate newer{older.year + byte(3) % 2, 1 + byte(4) % 12, 1 + byte(5) % 28};
  FixedClock clock({2055, 12, 16});

  MemoryFileSystem fs;
  fs.WriteFile("binkd.1", parts[0]);
  fs.WriteFile("binkd", parts[1]);
  fs.SetModificationDate("binkd.1", older);
  fs.SetModificationDate("binkd", newer);
  Settings settings;
  settings.extra.logs = {"binkd*"};
  settings.extra.logFormat = LogFormatChoice::kBinkd;
  HarvestTwice(fs, settings, clock);

  MemoryFileSystem input;
  input.standard_input() = parts[0];
  Settings fromInput;
  fromInput.logFile = "";
  HarvestTwice(input, fromInput, clock);

  // Every line alone: a transfer that reads books at least a second.
  BinkdStamp stamp;
  for (const std::string& part : parts) {
    if (!ReadBinkdStamp(part, &stamp)) continue;
    if (const auto transfer = ReadBinkdTransfer(BinkdMessage(part))) {
      if (transfer->seconds < 1 || transfer->bytes < 0) __builtin_trap();
    }
  }
  return 0;
}
