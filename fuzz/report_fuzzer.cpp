// The report over arbitrary, possibly damaged statistics files: an index and
// a day data file of any bytes and length, any arguments. A damaged store may
// stop the run with its error number; nothing may crash or run away.
#include <cstdint>
#include <sstream>

#include "fuzz/fuzz_input.h"
#include "platform/console.h"
#include "platform/memory_file_system.h"
#include "run/program.h"

using namespace lumatrak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> parts = fuzzing::SplitInput(data, size, 4);
  MemoryFileSystem fs;
  fs.WriteFile("LMTRK94.IDX", parts[0]);
  fs.WriteFile("LMTRK94.DAT", parts[1]);
  fs.WriteFile("LMTRK95.IDX", parts[0]);
  fs.WriteFile("LIST", parts[3]);
  std::vector<std::string> args = fuzzing::SplitLines(parts[2]);
  args.push_back("-R");
  args.push_back("-S-");
  RecordingConsole console;
  FixedClock clock({1995, 6, 1});
  Platform platform{fs, console, clock};
  std::ostringstream out;
  std::ostringstream err;
  const int code = RunProgram(args, platform, out, err);
  if (code != 0 && err.str().empty()) __builtin_trap();
  return 0;
}
