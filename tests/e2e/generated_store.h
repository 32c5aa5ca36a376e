#pragma once

#include <string>

#include "log_generator.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace lumatrak::testing {

inline constexpr char kGeneratedToday[] = "2090-01-01";
// The generated logs start on 12/28/93 and run a few years.
inline const std::vector<std::string> kWholeRange = {"1/1/90", "12/31/99"};

inline RunOptions OptionsIn(const TempDir& dir) {
  RunOptions options;
  options.directory = dir.path();
  options.env["LUMATRAK_TODAY"] = kGeneratedToday;
  return options;
}

// Harvest arguments for a log outside the store's directory, named as typed.
inline std::vector<std::string> HarvestArgs(const std::string& log) { return {"-S-", "-L" + log}; }

// The report over every generated day, after a harvest of `log`.
inline RunResult HarvestAndReportAll(const TempDir& dir, const std::string& log) {
  std::vector<std::string> args = HarvestArgs(log);
  args.push_back("-R");
  args.insert(args.end(), kWholeRange.begin(), kWholeRange.end());
  return RunBinary(LUMATRAK_BINARY, args, OptionsIn(dir));
}

}  // namespace lumatrak::testing
