/*
 * Builds the terminal console, the file system and the clock, passes the last two through the test
 * hooks, runs the program on the arguments after its own name, and returns the run's code as the
 * exit status.
 */
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/posix_file_system.h"
#include "platform/termination_signals.h"
#include "platform/test_hooks.h"
#include "run/program.h"

int main(int argc, char** argv) {
  const lumatrak::TerminationSignals signals;  // before any thread starts
  std::vector<std::string> args(argv + 1, argv + argc);
  lumatrak::TerminalConsole console;
  lumatrak::PosixFileSystem real_fs;
  lumatrak::SystemClock real_clock;
  lumatrak::TestHooks hooks(real_fs, real_clock);
  lumatrak::Platform platform{hooks.file_system(), console, hooks.clock()};
  const int code = lumatrak::RunProgram(args, platform, std::cout, std::cerr);
  std::cout.flush();
  hooks.Finish();
  return code;
}
