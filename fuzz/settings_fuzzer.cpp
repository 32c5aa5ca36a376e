// The configuration file and the command line: any bytes, any arguments.
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "platform/clock.h"
#include "platform/memory_file_system.h"
#include "settings/settings.h"
#include "settings/usage_error.h"
#include "text/text.h"

using namespace lumatrak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> parts = fuzzing::SplitInput(data, size, 2);
  MemoryFileSystem fs;
  fs.WriteFile("Lumatrak.CFG", parts[0]);
  FixedClock clock({1996, 6, 1});
  Settings settings;
  ReadConfigurationFile(fs, settings);
  try {
    ParseCommandLine(fuzzing::SplitLines(parts[1]), clock, settings);
  } catch (const UsageError&) {
    return 0;  // the run stops with its message
  }
  for (int k = 1; k <= kSettingCount; ++k) {
    if (settings.Field(k).size() > kMaxText) __builtin_trap();
  }
  return 0;
}
