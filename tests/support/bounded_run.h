#pragma once

#include <string>
#include <vector>

#include "support/run_binary.h"

namespace lumatrak::testing {

struct BoundedResult {
  RunResult run;
  bool timedOut = false;
};

// Runs a program in a session of its own and waits at most `seconds` for it.
// When it is done, or the time is up, every process left in that session's
// process group (the program's own helpers) is killed: by the group the
// program leads, never by name.
BoundedResult RunBounded(const std::string& program, const std::vector<std::string>& args,
                         const RunOptions& options, int seconds);

}  // namespace lumatrak::testing
