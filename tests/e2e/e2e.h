#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace lumatrak::testing {

// A temporary directory of its own, where the real binary runs.
class BinaryDirectory {
 public:
  RunResult Run(const std::vector<std::string>& args, RunOptions options = {}) {
    if (options.directory.empty()) options.directory = dir_.path();
    return RunBinary(LUMATRAK_BINARY, args, options);
  }
  std::string Path(const std::string& name) const { return dir_ / name; }
  void Write(const std::string& name, const std::string& content) {
    WriteWholeFile(Path(name), content);
  }
  std::string Read(const std::string& name) const { return ReadWholeFile(Path(name)); }
  bool Exists(const std::string& name) const { return FileExists(Path(name)); }

 protected:
  TempDir dir_;
};

// Runs the real binary in a temporary directory of its own.
class E2eTest : public ::testing::Test, public BinaryDirectory {
 protected:
  using BinaryDirectory::Run;  // not the test framework's own Run
};

}  // namespace lumatrak::testing
